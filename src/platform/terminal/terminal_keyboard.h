#pragma once
// The real terminal's keyboard through ncurses, waited on with poll together
// with the MIDI device and the signals: a resize is handed to the screen, a
// termination signal ends the run.

#include <memory>

#include "core/key_source.h"
#include "platform/terminal/signal_watch.h"
#include "platform/terminal/terminal_screen.h"

namespace czlib {

class TerminalKeyboard : public KeySource {
public:
    // Reads the keys of the terminal `screen` has taken over; `signals`
    // watches SIGWINCH and the signals that end the run.
    TerminalKeyboard(TerminalScreen& screen, SignalWatch& signals);
    ~TerminalKeyboard() override;
    TerminalKeyboard(const TerminalKeyboard&) = delete;
    TerminalKeyboard& operator=(const TerminalKeyboard&) = delete;

    Key read_key() override;
    bool key_waiting() override;
    void wait_for_key_or(std::span<pollfd> fds, int timeout_ms) override;

private:
    // Handles the signals that have arrived; throws Interrupted for one that
    // ends the run.
    void take_signals();

    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace czlib
