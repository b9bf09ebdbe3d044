#pragma once
// The keyboard of a command run from the shell, without a screen: a key
// typed on the terminal, or a termination signal (Ctrl-C, Ctrl-\, SIGTERM, SIGHUP),
// cuts short whatever MIDI exchange is waiting. It has no screen: a verb's
// console prints to one in memory that nobody sees.
//
// The keyboard is watched only when standard input is a terminal and the
// process is in its foreground; the terminal is then put into single-key mode
// without echo (Ctrl-C stays a signal) and restored when the keyboard is
// destroyed. Otherwise the terminal is left alone and only the signals count.

#include <memory>

#include "core/key_source.h"

namespace czlib {

class StdinKeyboard : public KeySource {
public:
    // Throws Error when the signals cannot be watched.
    StdinKeyboard();
    ~StdinKeyboard() override;
    StdinKeyboard(const StdinKeyboard&) = delete;
    StdinKeyboard& operator=(const StdinKeyboard&) = delete;

    // A signal counts as a key waiting, so that the exchange under way ends at
    // once; taking that key then throws Interrupted.
    Key read_key() override;
    bool key_waiting() override;
    void wait_for_key_or(std::span<pollfd> fds, int timeout_ms) override;

private:
    // Takes what stdin and the signal descriptor have, waiting up to
    // `timeout_ms` for something (negative: no limit) when nothing is waiting.
    void take_input(std::span<pollfd> also, int timeout_ms);

    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace czlib
