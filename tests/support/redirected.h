#pragma once
// Standard input or output of this process put elsewhere for one test.

#include <fcntl.h>
#include <unistd.h>

namespace czlib::testing {

class Redirected {
public:
    // `fd` goes to the open descriptor `to`.
    Redirected(int fd, int to) : fd_(fd), saved_(::dup(fd)) { ::dup2(to, fd); }
    // `fd` goes to the file `name`, opened with `flags`.
    Redirected(int fd, const char* name, int flags) : fd_(fd), saved_(::dup(fd)) {
        int to = ::open(name, flags | O_CLOEXEC, 0644);
        ::dup2(to, fd);
        ::close(to);
    }
    ~Redirected() {
        ::dup2(saved_, fd_);
        ::close(saved_);
    }
    Redirected(const Redirected&) = delete;
    Redirected& operator=(const Redirected&) = delete;

private:
    int fd_, saved_;
};

}  // namespace czlib::testing
