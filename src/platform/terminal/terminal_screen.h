#pragma once
// The real terminal's display through ncurses: an 80 x 25 area at the top
// left that mirrors the screen (80 x 24 for a view that never uses row 25,
// and for the whole screen in a window of 24 rows, a blank row left out),
// or all of a larger terminal for a view built for it. Restores the terminal
// when destroyed.

#include <memory>

#include "core/screen.h"
#include "platform/terminal/signal_watch.h"

namespace czlib {

class TerminalScreen : public Screen {
public:
    // Takes over the terminal on standard input and output, showing the
    // first `rows` rows. A terminal with fewer is asked to grow, without
    // waiting; all 25 rows show in 24, one blank row left out
    // (row_left_out). Throws Error with a clear message, broken to the
    // window's width, when it cannot be used (too small, not a terminal).
    explicit TerminalScreen(int rows);
    ~TerminalScreen() override;
    TerminalScreen(const TerminalScreen&) = delete;
    TerminalScreen& operator=(const TerminalScreen&) = delete;

    // The whole terminal, once it is larger than the screen's 80 columns
    // and the rows shown.
    Position view_size() override;
    // A view larger than the screen is drawn straight to the terminal.
    void show_view(const Canvas& view, Position cursor) override;
    // Only a UTF-8 locale can show the code page's glyphs.
    bool draws_glyphs() override;

    // The terminal has changed its size: everything is drawn again, or a
    // request to grow shown while it is too small.
    void handle_resize();
    // Whether the terminal is too small to show the screen, so that keys
    // typed meanwhile are dropped.
    bool too_small() const;
    // Whether a view has been shown: a resize then ends a wait, so that the
    // view is built again for the new size.
    bool views_shown() const;

protected:
    void show() override;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace czlib
