#pragma once
// Another czlib at work in the same directory: a child process that takes
// the collection lock for a change, does `work` with its writer (at once, or
// `on_cue`: once cue() says so), holds it `hold_ms` longer and ends. The
// constructor returns once the child holds the lock.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>

#include "store/collection.h"

namespace czlib::testing {

class OtherCzlib {
public:
    OtherCzlib(const std::function<void(const CollectionWriter&)>& work, int hold_ms, const char* file = "CZPATCH.DAT",
               bool on_cue = false) {
        int ready[2], cue[2];
        if (::pipe(ready) != 0 || ::pipe(cue) != 0) throw std::runtime_error("pipe failed");
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(cue[1]);
            int status = 0;
            try {
                CollectionWriter writer = lock_collection(file, [](const std::string&) { return false; });
                (void)!::write(ready[1], "L", 1);
                char go = 0;
                if (on_cue && ::read(cue[0], &go, 1) != 1) throw std::runtime_error("no cue");
                work(writer);
                if (on_cue) (void)!::write(ready[1], "W", 1);
                ::usleep(static_cast<useconds_t>(hold_ms) * 1000);
            } catch (...) {
                status = 1;
            }
            ::_exit(status);  // no destructor of the test's objects runs in the child
        }
        ::close(ready[1]);
        ::close(cue[0]);
        char byte = 0;
        bool locked = ::read(ready[0], &byte, 1) == 1;
        reports_ = ready[0];
        cue_ = cue[1];
        if (!locked) throw std::runtime_error("the other czlib could not take the lock");
    }

    // Lets the child do its work, and returns once it is done.
    void cue() {
        char byte = 0;
        if (::write(cue_, "G", 1) != 1 || ::read(reports_, &byte, 1) != 1) throw std::runtime_error("the other czlib did no work");
    }
    ~OtherCzlib() {
        ::close(reports_);
        ::close(cue_);
        if (pid_ > 0 && !finished_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    OtherCzlib(const OtherCzlib&) = delete;
    OtherCzlib& operator=(const OtherCzlib&) = delete;

    pid_t pid() const { return pid_; }
    // Waits for the child to end; true when its work went well.
    bool finish() {
        int status = 0;
        finished_ = ::waitpid(pid_, &status, 0) == pid_;
        return finished_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t pid_ = -1;
    bool finished_ = false;
    int reports_ = -1;  // what the child says: its lock taken, its work done
    int cue_ = -1;
};

}  // namespace czlib::testing
