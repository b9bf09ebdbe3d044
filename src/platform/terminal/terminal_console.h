#pragma once
// The real terminal through ncurses: an 80 x 25 area at the top left that
// mirrors the console's screen, and the keyboard, waited on with poll
// together with the MIDI device. Restores the terminal when destroyed.

#include <memory>

#include "core/console.h"

namespace czlib {

class TerminalConsole : public Console {
public:
    // Takes over the terminal on standard input and output. Throws Error
    // with a clear message when it cannot (too small, not a terminal).
    TerminalConsole();
    ~TerminalConsole() override;
    TerminalConsole(const TerminalConsole&) = delete;
    TerminalConsole& operator=(const TerminalConsole&) = delete;

    Key read_key() override;
    bool key_waiting() override;
    void wait_for_key_or(std::span<pollfd> fds, int timeout_ms) override;

protected:
    void show() override;

private:
    void handle_resize();
    // Handles the signals that have arrived; throws Interrupted for one that
    // ends the run.
    void take_signals();

    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace czlib
