/*
 * Waits for single keys on standard input and termination signals on a signalfd, both in one poll.
 * The constructor blocks the signals and turns off line editing and echo on a terminal; the
 * destructor undoes both. take_input does all the waiting and keeps at most one key and one signal
 * in State. read_key consumes the key or throws Interrupted, while key_waiting and wait_for_key_or
 * leave both in place.
 */
#include "platform/stdin_keyboard.h"

#include <poll.h>
#include <sys/signalfd.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <optional>
#include <vector>

#include "platform/errors.h"

namespace czlib {

struct StdinKeyboard::State {
    sigset_t old_mask{};
    int signal_fd = -1;
    bool watch_stdin = false;
    // Set only when the mode change succeeded, so the destructor restores nothing that was not
    // replaced.
    std::optional<termios> saved_terminal;
    std::optional<Key> key;
    // Not cleared once set: every later read_key throws Interrupted again.
    std::optional<int> signal_number;
};

StdinKeyboard::StdinKeyboard() : state_(std::make_unique<State>()) {
    State& s = *state_;
    sigset_t watched;
    sigemptyset(&watched);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&watched, signal_number);
    // Blocking comes first, since an unblocked signal would take its usual action instead of
    // waiting in the signalfd.
    if (sigprocmask(SIG_BLOCK, &watched, &s.old_mask) != 0) throw Error("cannot block signals: " + system_reason(errno));
    s.signal_fd = signalfd(-1, &watched, SFD_NONBLOCK | SFD_CLOEXEC);
    if (s.signal_fd < 0) {
        // Saved at once, because the next call may overwrite errno.
        int reason = errno;
        sigprocmask(SIG_SETMASK, &s.old_mask, nullptr);
        throw Error("cannot watch signals: " + system_reason(reason));
    }

    s.watch_stdin = ::isatty(STDIN_FILENO) == 1;
    termios terminal{};
    if (s.watch_stdin && tcgetattr(STDIN_FILENO, &terminal) == 0) {
        termios single_keys = terminal;
        // ISIG stays as it was, so turning off line editing does not stop Ctrl-C from raising
        // SIGINT.
        single_keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        single_keys.c_cc[VMIN] = 1;
        single_keys.c_cc[VTIME] = 0;
        // Keys typed before the command started are not meant to cut it short.
        if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &single_keys) == 0) s.saved_terminal = terminal;
    }
}

StdinKeyboard::~StdinKeyboard() {
    State& s = *state_;
    if (s.saved_terminal) tcsetattr(STDIN_FILENO, TCSANOW, &*s.saved_terminal);
    ::close(s.signal_fd);
    // A signal that came after the last look takes its course now.
    sigprocmask(SIG_SETMASK, &s.old_mask, nullptr);
}

void StdinKeyboard::take_input(std::span<pollfd> also, int timeout_ms) {
    State& s = *state_;
    std::vector<pollfd> all(also.begin(), also.end());
    // The caller's entries come first, then the signalfd at index own and stdin at own + 1: with
    // two caller entries, 2 and 3.
    const std::size_t own = all.size();
    all.push_back({s.signal_fd, POLLIN, 0});
    // While a key is held, stdin is left out and further bytes stay in the terminal's queue.
    const bool read_stdin = s.watch_stdin && !s.key;
    if (read_stdin) all.push_back({STDIN_FILENO, POLLIN, 0});

    // With something already held the poll only looks, yet still refreshes the caller's revents.
    const bool waiting = s.key || s.signal_number;
    int ready;
    do ready = ::poll(all.data(), all.size(), waiting ? 0 : timeout_ms);
    while (ready < 0 && errno == EINTR);
    if (ready < 0) throw InputEnded("cannot wait for the keyboard: " + system_reason(errno));
    for (std::size_t i = 0; i < own; ++i) also[i].revents = all[i].revents;

    if (all[own].revents & POLLIN) {
        signalfd_siginfo info{};
        // A second signal is read but not kept; the first is the one reported.
        if (::read(s.signal_fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info) && !s.signal_number)
            s.signal_number = static_cast<int>(info.ssi_signo);
    }
    // A hang-up may arrive without POLLIN, so any event leads to a read, which tells a key from
    // the end.
    if (read_stdin && all[own + 1].revents) {
        unsigned char byte = 0;
        ssize_t n = ::read(STDIN_FILENO, &byte, 1);
        if (n == 1)
            s.key = Key{byte};
        else if (n == 0 || (errno != EINTR && errno != EAGAIN))
            s.watch_stdin = false;  // the terminal has gone: no key can come from it
    }
}

Key StdinKeyboard::read_key() {
    State& s = *state_;
    for (;;) {
        if (s.signal_number) throw Interrupted(*s.signal_number);
        if (s.key) {
            Key key = *s.key;
            s.key.reset();
            return key;
        }
        take_input({}, -1);
    }
}

bool StdinKeyboard::key_waiting() {
    take_input({}, 0);
    return state_->key || state_->signal_number;
}

void StdinKeyboard::wait_for_key_or(std::span<pollfd> fds, int timeout_ms) { take_input(fds, timeout_ms); }

}  // namespace czlib
