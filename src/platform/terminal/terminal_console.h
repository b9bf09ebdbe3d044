#pragma once
// Errors: platform/terminal throws InputEnded or Interrupted for the keyboard, Error for a terminal it cannot use.
// The real terminal as the console: its screen and keyboard through ncurses,
// and the signals both watch.

#include "core/console.h"
#include "platform/terminal/signal_watch.h"
#include "platform/terminal/terminal_keyboard.h"
#include "platform/terminal/terminal_screen.h"

namespace czlib {

// The parts, made before the Console that works on them.
struct TerminalParts {
    explicit TerminalParts(int rows) : terminal_screen(rows), terminal_keys(terminal_screen, signals) {}

    // SIGINT, SIGTERM and SIGHUP end the run, SIGWINCH is a resize; all are
    // taken in the waits, so that they are handled in the program's own flow
    // and the terminal is always restored.
    SignalWatch signals{SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH};
    TerminalScreen terminal_screen;
    TerminalKeyboard terminal_keys;
};

class TerminalConsole : private TerminalParts, public Console {
public:
    // The rows of a view that leaves row 25 alone, as 80 x 24 windows have.
    static constexpr int view_rows = 24;

    // Takes over the terminal, showing the first `rows` rows (view_rows or
    // all 25); throws as TerminalScreen does.
    explicit TerminalConsole(int rows = ScreenBuffer::rows) : TerminalParts(rows), Console(terminal_screen, terminal_keys) {}
};

}  // namespace czlib
