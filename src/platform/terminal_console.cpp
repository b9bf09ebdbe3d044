/*
 * Draws a 1-based screen buffer through curses and reads keys. show() rewrites only the changed
 * rows, then places the cursor. key_waiting() must consume a key to detect it, so it parks the key
 * in state_ for read_key() to return first.
 */
#include "platform/terminal_console.h"

#include <curses.h>
#include <unistd.h>

#include <vector>

#include "platform/errors.h"

namespace czlib {

// First cut: plain ncurses, no signal or resize handling yet.
struct TerminalConsole::State {
    int pushed_back = -1;
};

TerminalConsole::TerminalConsole() : state_(std::make_unique<State>()) {
    initscr();
    raw();
    noecho();
    keypad(stdscr, TRUE);
    buffer().take_changed_rows();
    show();
}

TerminalConsole::~TerminalConsole() { endwin(); }

void TerminalConsole::show() {
    auto changed = buffer().take_changed_rows();
    for (int r = 1; r <= ScreenBuffer::rows; ++r) {
        if (!changed.test(r - 1)) continue;
        for (int c = 1; c <= ScreenBuffer::columns; ++c) {
            unsigned char ch = screen().at(c, r);
            // Control codes become spaces, since curses would act on a newline or tab and shift
            // the row.
            mvaddch(r - 1, c - 1, ch >= 32 && ch < 127 ? ch : ' ');
        }
    }
    move(cursor().row - 1, cursor().column - 1);
    refresh();
}

Key TerminalConsole::read_key() {
    int ch = state_->pushed_back >= 0 ? state_->pushed_back : getch();
    state_->pushed_back = -1;
    if (ch == ERR) throw InputEnded("the terminal has gone");
    if (ch == KEY_BACKSPACE) return Key{Key::backspace};
    if (ch == KEY_ENTER || ch == '\r') return Key{Key::enter};
    return Key{ch};
}

bool TerminalConsole::key_waiting() {
    if (state_->pushed_back >= 0) return true;
    nodelay(stdscr, TRUE);
    int ch = getch();
    // Blocking must be restored, or read_key() would get ERR while idle and throw InputEnded.
    nodelay(stdscr, FALSE);
    if (ch == ERR) return false;
    state_->pushed_back = ch;
    return true;
}

void TerminalConsole::wait_for_key_or(std::span<pollfd> fds, int timeout_ms) {
    // poll() cannot see a key curses has already read; on this early return the caller's revents
    // stay untouched.
    if (key_waiting()) return;
    std::vector<pollfd> all(fds.begin(), fds.end());
    // Stdin goes last so that indices still match fds.
    all.push_back({STDIN_FILENO, POLLIN, 0});
    ::poll(all.data(), all.size(), timeout_ms);
    for (std::size_t i = 0; i < fds.size(); ++i) fds[i].revents = all[i].revents;
}

}  // namespace czlib
