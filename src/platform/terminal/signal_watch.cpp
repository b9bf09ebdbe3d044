#include "platform/terminal/signal_watch.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>

#include "core/errors.h"

namespace czlib {

SignalWatch::SignalWatch(std::initializer_list<int> signals) {
    sigset_t watched;
    sigemptyset(&watched);
    for (int signal_number : signals) {
        // A signal the program was started with ignored (as under nohup)
        // stays ignored: blocked, it would be queued all the same.
        struct sigaction action {};
        if (sigaction(signal_number, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) continue;
        sigaddset(&watched, signal_number);
    }
    if (sigprocmask(SIG_BLOCK, &watched, &old_mask_) != 0) throw Error("cannot block signals: " + system_reason(errno));
    fd_ = signalfd(-1, &watched, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd_ < 0) {
        int reason = errno;
        sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
        throw Error("cannot watch signals: " + system_reason(reason));
    }
}

SignalWatch::~SignalWatch() {
    // The watch ends as the program or the verb ends. A signal that came
    // after the last look (a hang-up sends SIGHUP more than once) is dropped,
    // so that the exit status stays the one the program chose.
    while (take()) {
    }
    ::close(fd_);
    sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
}

std::optional<int> SignalWatch::take() {
    signalfd_siginfo info;
    for (;;) {
        ssize_t n = ::read(fd_, &info, sizeof info);
        if (n == static_cast<ssize_t>(sizeof info)) return static_cast<int>(info.ssi_signo);
        if (n < 0 && errno == EINTR) continue;
        return std::nullopt;
    }
}

}  // namespace czlib
