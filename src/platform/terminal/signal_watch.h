#pragma once
// Signals read from a descriptor instead of interrupting the program: while
// a SignalWatch lives, its signals are blocked and each one that arrives
// waits to be taken, so a poll can watch for them together with the keyboard
// and MIDI, and the program ends through its own flow (restoring the terminal).

#include <initializer_list>
#include <optional>

#include <signal.h>

namespace czlib {

class SignalWatch {
public:
    // Signals ignored at the time are left alone. Throws Error when the
    // signals cannot be blocked or watched.
    explicit SignalWatch(std::initializer_list<int> signals);
    // Drops the signals still waiting, then unblocks them again.
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    // Readable (POLLIN) while a signal is waiting.
    int fd() const { return fd_; }
    // The next signal that has arrived, if any; never blocks.
    std::optional<int> take();

private:
    sigset_t old_mask_{};
    int fd_ = -1;
};

}  // namespace czlib
