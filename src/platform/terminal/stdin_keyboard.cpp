/*
 * Offers keys from a foreground terminal, and termination signals from a SignalWatch, as one
 * source to wait on. State holds at most one key and one signal; take_input fills them from a
 * single poll, and the public methods differ in how long they wait and whether they consume the
 * key. A signal takes precedence over a key.
 */
#include "platform/terminal/stdin_keyboard.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <optional>
#include <vector>

#include "core/errors.h"
#include "platform/terminal/signal_watch.h"

namespace czlib {

struct StdinKeyboard::State {
    // Destroyed with State, after the keyboard's destructor body has restored the terminal, so the
    // signals stay blocked until then.
    SignalWatch signals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    bool watch_stdin = false;
    std::optional<termios> saved_terminal;
    std::optional<Key> key;
    // Stays set once taken, so read_key goes on throwing Interrupted.
    std::optional<int> signal_number;
};

StdinKeyboard::StdinKeyboard() : state_(std::make_unique<State>()) {
    State& s = *state_;
    // A verb run in the background (czlib pull &) leaves the terminal alone:
    // changing its modes would stop the process (SIGTTOU), and its keys
    // belong to the job in the foreground.
    s.watch_stdin = ::isatty(STDIN_FILENO) == 1 && ::tcgetpgrp(STDIN_FILENO) == ::getpgrp();
    termios terminal{};
    if (s.watch_stdin && tcgetattr(STDIN_FILENO, &terminal) == 0) {
        termios single_keys = terminal;
        single_keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        // A read returns as soon as one byte is there, with no timer.
        single_keys.c_cc[VMIN] = 1;
        single_keys.c_cc[VTIME] = 0;
        // Keys typed before the command started are not meant to cut it short.
        if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &single_keys) == 0) s.saved_terminal = terminal;
    }
}

StdinKeyboard::~StdinKeyboard() {
    State& s = *state_;
    if (s.saved_terminal) tcsetattr(STDIN_FILENO, TCSANOW, &*s.saved_terminal);
}

void StdinKeyboard::take_input(std::span<pollfd> also, int timeout_ms) {
    State& s = *state_;
    std::vector<pollfd> all(also.begin(), also.end());
    const std::size_t own = all.size();
    // Placed right after the caller's entries, at index own; stdin, when polled, follows at own +
    // 1.
    all.push_back({s.signals.fd(), POLLIN, 0});
    const bool read_stdin = s.watch_stdin && !s.key;
    if (read_stdin) all.push_back({STDIN_FILENO, POLLIN, 0});

    // A held key or signal turns even an unlimited wait into a look, so the caller is not kept
    // waiting for what it already has.
    const bool waiting = s.key || s.signal_number;
    int ready;
    do ready = ::poll(all.data(), all.size(), waiting ? 0 : timeout_ms);
    while (ready < 0 && errno == EINTR);
    if (ready < 0) throw InputEnded("cannot wait for the keyboard: " + system_reason(errno));
    for (std::size_t i = 0; i < own; ++i) also[i].revents = all[i].revents;

    // A further signal is left queued in the watch while one is held.
    if ((all[own].revents & POLLIN) && !s.signal_number) s.signal_number = s.signals.take();
    // read_stdin is tested first because without it there is no entry at own + 1.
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
        // This may return with nothing held, as after an interrupted read, hence the loop.
        take_input({}, -1);
    }
}

bool StdinKeyboard::key_waiting() {
    take_input({}, 0);
    return state_->key || state_->signal_number;
}

void StdinKeyboard::wait_for_key_or(std::span<pollfd> fds, int timeout_ms) { take_input(fds, timeout_ms); }

}  // namespace czlib
