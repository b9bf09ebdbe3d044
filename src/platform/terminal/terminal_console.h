#pragma once
// The real terminal through ncurses: an 80 x 25 area at the top left that
// mirrors the console's screen (80 x 24 for a view that never uses row 25),
// and the keyboard, waited on with poll together with the MIDI device.
// Restores the terminal when destroyed.

#include <memory>

#include "core/console.h"

namespace czlib {

class TerminalConsole : public Console {
public:
    // The rows of a view that leaves row 25 alone, as 80 x 24 windows have.
    static constexpr int view_rows = 24;

    // Takes over the terminal on standard input and output, showing the
    // first `rows` rows (view_rows or all 25). A terminal with fewer is asked
    // to grow first. Throws Error with a clear message when it cannot be used
    // (too small, not a terminal).
    explicit TerminalConsole(int rows = ScreenBuffer::rows);
    ~TerminalConsole() override;
    TerminalConsole(const TerminalConsole&) = delete;
    TerminalConsole& operator=(const TerminalConsole&) = delete;

    Key read_key() override;
    bool key_waiting() override;
    void wait_for_key_or(std::span<pollfd> fds, int timeout_ms) override;

    // The whole terminal, once it is larger than the screen's 80 columns
    // and the rows shown.
    Position view_size() override;
    // A view larger than the screen is drawn straight to the terminal. Once a
    // view has been shown, a resize ends a wait, so that it is drawn again.
    void show_view(const Canvas& view, Position cursor) override;
    // Only a UTF-8 locale can show the code page's glyphs.
    bool draws_glyphs() override;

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
