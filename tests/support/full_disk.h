#pragma once
// A full disk for one test: while a FullDisk lives, no file this process
// writes can grow past `bytes` (RLIMIT_FSIZE), and a write past that point
// fails with EFBIG ("File too large") instead of ending the process; a write
// that straddles it lands in part, as on a disk that fills up under it.

#include <sys/resource.h>

#include <csignal>
#include <stdexcept>

namespace czlib::testing {

class FullDisk {
public:
    explicit FullDisk(rlim_t bytes) {
        if (::getrlimit(RLIMIT_FSIZE, &old_limit_) != 0) throw std::runtime_error("getrlimit failed");
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_limit_;
        limit.rlim_cur = bytes;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("setrlimit failed");
    }
    ~FullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &old_limit_);
        std::signal(SIGXFSZ, old_handler_);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit old_limit_{};
    void (*old_handler_)(int) = nullptr;
};

}  // namespace czlib::testing
