#include "platform/terminal/terminal_screen.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/printable.h"
#include "core/wrap_text.h"
#include "platform/terminal/code_page_437.h"

namespace czlib {

namespace {

// ncurses installs handlers for these; theirs are put back when the terminal is.
constexpr int handled_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH, SIGTSTP};

bool locale_is_utf8() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// The size of the terminal on standard output, or nothing when it cannot be told.
std::optional<winsize> terminal_size() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return std::nullopt;
    return size;
}

// The fewest rows that show a screen of `rows`: the full screen's 25 fit in
// 24, one blank row left out (row_left_out).
int fewest_rows(int rows) { return rows == ScreenBuffer::rows ? rows - 1 : rows; }

bool big_enough(const winsize& size, int rows) {
    return size.ws_row >= fewest_rows(rows) && size.ws_col >= ScreenBuffer::columns;
}

// Asks a terminal with fewer than `rows` rows to grow to them with the xterm
// window-size request (keeping a width over 80). Nothing waits for it: most
// terminals ignore the request, and one that grows reports it as a resize.
void ask_to_grow(int rows) {
    std::optional<winsize> size = terminal_size();
    if (!size || (size->ws_row >= rows && size->ws_col >= ScreenBuffer::columns)) return;
    char request[32];
    int length = std::snprintf(request, sizeof request, "\033[8;%d;%dt", rows,
                               std::max<int>(size->ws_col, ScreenBuffer::columns));
    (void)!::write(STDOUT_FILENO, request, static_cast<std::size_t>(length));  // a request only: its loss changes nothing
}

// How to make the window larger, for a screen of `rows`.
std::string how_to_resize(int rows) {
    const std::string fewest = std::to_string(fewest_rows(rows));
    return "make the window larger (drag its edge, or run 'resize -s " + fewest + " 80' in an xterm)";
}

}  // namespace

struct TerminalScreen::State {
    struct sigaction old_actions[std::size(handled_signals)]{};
    SCREEN* screen = nullptr;
    int rows = ScreenBuffer::rows;  // shown, from the top
    bool utf8 = false;
    bool too_small = false;
    // A terminal one row short of the screen: the screen row left out, 0 when all are shown.
    bool one_row_short = false;
    int left_out = 0;
    bool repaint_all = false;
    // A view larger than the screen buffer, as last drawn, and its cursor.
    std::optional<Canvas> view;
    Position view_cursor{1, 1};
    bool views_shown = false;  // a view drawn for the terminal's size: a resize ends a wait

    // One cell at (column, row) from 1: the byte as a code page 437 glyph.
    void draw_cell(int column, int row, unsigned char byte) const {
        if (is_printable(byte)) {
            mvaddch(row - 1, column - 1, byte);
        } else if (utf8) {
            wchar_t glyph[2] = {static_cast<wchar_t>(code_page_437_glyph(byte)), 0};
            cchar_t cell;
            setcchar(&cell, glyph, A_NORMAL, 0, nullptr);
            mvadd_wch(row - 1, column - 1, &cell);
        } else {
            mvaddch(row - 1, column - 1, byte == 0 ? ' ' : '?');
        }
    }

    // Draws the cells of `next` that differ from the view drawn before (all
    // of them with `everything`), within the terminal.
    void draw_view(const Canvas& next, bool everything) {
        const bool same_size = view && view->columns() == next.columns() && view->rows() == next.rows();
        for (int r = 1; r <= std::min(next.rows(), LINES); ++r)
            for (int c = 1; c <= std::min(next.columns(), COLS); ++c)
                if (everything || !same_size || view->at(c, r) != next.at(c, r)) draw_cell(c, r, next.at(c, r));
    }

    State() {
        for (std::size_t i = 0; i < std::size(handled_signals); ++i) sigaction(handled_signals[i], nullptr, &old_actions[i]);
    }
    ~State() {
        if (screen) {
            endwin();
            delscreen(screen);
        }
        for (std::size_t i = 0; i < std::size(handled_signals); ++i) sigaction(handled_signals[i], &old_actions[i], nullptr);
    }
};

TerminalScreen::TerminalScreen(int rows) : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.rows = rows;
    ask_to_grow(rows);
    std::setlocale(LC_CTYPE, "");
    s.utf8 = locale_is_utf8();
    s.screen = newterm(nullptr, stdout, stdin);
    if (!s.screen) {
        const char* term = std::getenv("TERM");
        throw Error(std::string("cannot use the terminal (TERM=") + (term ? term : "unset") + ")");
    }
    char* cursor_address = tigetstr("cup");
    if (!cursor_address || cursor_address == reinterpret_cast<char*>(-1)) {
        const char* term = std::getenv("TERM");
        throw Error(std::string("the terminal (TERM=") + (term ? term : "unset") + ") cannot place the cursor");
    }
    if (LINES < fewest_rows(rows) || COLS < ScreenBuffer::columns) {
        // Broken between words for the window it is printed in, after the "czlib: " every failure starts with.
        const std::string said = "czlib: ";
        std::string message;
        for (const std::string& line :
             wrap_text(said + "the terminal has " + std::to_string(COLS) + " columns and " + std::to_string(LINES) +
                           " rows; czlib needs at least 80 x " + std::to_string(fewest_rows(rows)) + ": " +
                           how_to_resize(rows) + " and start again",
                       static_cast<std::size_t>(std::max(COLS, 20))))
            message += (message.empty() ? "" : "\n") + line;
        throw Error(message.substr(said.size()));
    }
    s.one_row_short = LINES < rows;
    curs_set(1);
    erase();
    buffer().take_changed_rows();
    show();
}

// State's destructor restores the terminal, then the signals: those still
// pending take their course once the terminal is back.
TerminalScreen::~TerminalScreen() = default;

void TerminalScreen::show() {
    State& s = *state_;
    auto changed = buffer().take_changed_rows();
    if (s.too_small) return;
    if (s.repaint_all) changed.set();
    s.repaint_all = false;
    const int left_out = s.one_row_short ? row_left_out(cells()) : 0;
    if (left_out != s.left_out) changed.set();  // the rows below the one left out move
    s.left_out = left_out;
    // The terminal row of screen row r: one up below the row left out.
    auto shown_at = [&](int r) { return left_out != 0 && r > left_out ? r - 1 : std::min(r, LINES); };
    for (int r = 1; r <= s.rows; ++r) {
        if (!changed.test(r - 1) || r == left_out) continue;
        for (int c = 1; c <= ScreenBuffer::columns; ++c) s.draw_cell(c, shown_at(r), cells().at(c, r));
    }
    move(shown_at(cursor().row) - 1, cursor().column - 1);
    refresh();
}

void TerminalScreen::handle_resize() {
    State& s = *state_;
    std::optional<winsize> size = terminal_size();
    if (!size) return;
    resizeterm(size->ws_row, size->ws_col);
    s.too_small = !big_enough(*size, s.rows);
    s.one_row_short = size->ws_row < s.rows;
    s.left_out = 0;
    erase();
    clearok(curscr, TRUE);
    if (s.too_small) {
        std::vector<std::string> lines =
            wrap_text("The terminal is too small for czlib: make it at least 80 columns by " +
                          std::to_string(fewest_rows(s.rows)) + " rows: " + how_to_resize(s.rows) + ".",
                      static_cast<std::size_t>(std::max(COLS, 1)));
        for (int row = 0; row < std::min(static_cast<int>(lines.size()), LINES); ++row) mvaddstr(row, 0, lines[row].c_str());
        refresh();
        return;
    }
    s.repaint_all = true;
    if (s.view) {
        s.draw_view(*s.view, true);
        move(s.view_cursor.row - 1, s.view_cursor.column - 1);
        refresh();
        return;
    }
    show();
}

bool TerminalScreen::too_small() const { return state_->too_small; }

bool TerminalScreen::views_shown() const { return state_->views_shown; }

Position TerminalScreen::view_size() {
    return {std::max(COLS, ScreenBuffer::columns), std::max(LINES, state_->rows)};
}

void TerminalScreen::show_view(const Canvas& view, Position cursor) {
    State& s = *state_;
    s.views_shown = true;
    if (view.columns() <= ScreenBuffer::columns && view.rows() <= s.rows) {
        if (s.view) s.repaint_all = true;  // the screen shows the larger view still
        s.view.reset();
        Screen::show_view(view, cursor);
        return;
    }
    if (!s.view) erase();
    s.view_cursor = cursor;
    if (!s.too_small) {
        s.draw_view(view, false);
        move(cursor.row - 1, cursor.column - 1);
        refresh();
    }
    s.view = view;
}

bool TerminalScreen::draws_glyphs() { return state_->utf8; }

}  // namespace czlib
