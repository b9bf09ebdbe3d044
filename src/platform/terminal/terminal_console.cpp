#include "platform/terminal/terminal_console.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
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
#include "platform/terminal/signal_watch.h"
#include "core/clock.h"

namespace czlib {

namespace {

// The DOS console's code page 437, so that tone names and other bytes show
// as they did there. Control codes have glyphs too: a cell never holds a
// byte the terminal would act on.
constexpr char32_t code_page_437[256] = {
    U' ',     U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'\u2302',
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U' ',
};

// Key codes for keys without a character code. Callers only tell them apart
// from characters; the values merely keep different keys different.
constexpr int escape_sequence_key = Key::special + 0x100000;  // + final byte
constexpr int alt_key = 0x200000;                              // + the key pressed with Alt
constexpr int foreign_character_key = 0x400000;                // + Unicode code point

// How long the bytes of one key sequence may lie apart.
constexpr int sequence_gap_ms = 25;

// ncurses installs handlers for these; theirs are put back when the terminal is.
constexpr int handled_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH, SIGTSTP};

// The moving keys as ncurses knows them from the terminal's description.
int moving_key(int code) {
    switch (code) {
    case KEY_UP: return Key::up;
    case KEY_DOWN: return Key::down;
    case KEY_LEFT: return Key::left;
    case KEY_RIGHT: return Key::right;
    case KEY_PPAGE: return Key::page_up;
    case KEY_NPAGE: return Key::page_down;
    case KEY_HOME: return Key::home;
    case KEY_END: return Key::end;
    default: return code;
    }
}

// The moving keys in the forms xterm and the VT220 send them (CSI or SS3 and a
// final byte, or CSI n ~), for a terminal whose description lacks them.
std::optional<int> moving_key_sequence(int parameter, int final_byte) {
    switch (final_byte) {
    case 'A': return Key::up;
    case 'B': return Key::down;
    case 'C': return Key::right;
    case 'D': return Key::left;
    case 'H': return Key::home;
    case 'F': return Key::end;
    case '~':
        switch (parameter) {
        case 1: case 7: return Key::home;
        case 4: case 8: return Key::end;
        case 5: return Key::page_up;
        case 6: return Key::page_down;
        }
    }
    return std::nullopt;
}

bool locale_is_utf8() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// How long a terminal asked to grow is given to do it.
constexpr auto grow_wait = std::chrono::milliseconds(500);

// The size of the terminal on standard output, or nothing when it cannot be told.
std::optional<winsize> terminal_size() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return std::nullopt;
    return size;
}

bool big_enough(const winsize& size, int rows) { return size.ws_row >= rows && size.ws_col >= ScreenBuffer::columns; }

// Asks a terminal with fewer than `rows` rows to grow to them with the xterm
// window-size request (keeping a width over 80), and waits briefly for the
// resize; terminals without window operations ignore the request.
void ask_to_grow(SignalWatch& signals, int rows) {
    std::optional<winsize> size = terminal_size();
    if (!size || big_enough(*size, rows)) return;
    char request[32];
    int length = std::snprintf(request, sizeof request, "\033[8;%d;%dt", rows,
                               std::max<int>(size->ws_col, ScreenBuffer::columns));
    if (::write(STDOUT_FILENO, request, static_cast<std::size_t>(length)) != length) return;
    auto deadline = Clock::now() + grow_wait;
    for (;;) {
        pollfd resized{signals.fd(), POLLIN, 0};
        int ready = ::poll(&resized, 1, poll_timeout_until(deadline));
        if (ready == 0) return;
        if (ready < 0 && errno != EINTR) return;
        while (std::optional<int> signal_number = signals.take())
            if (*signal_number != SIGWINCH) throw Interrupted(*signal_number);
        if ((size = terminal_size()) && big_enough(*size, rows)) return;
    }
}

int character_of(int code_point) {
    if (code_point < 0x80) return code_point;
    for (int byte = 0x80; byte < 256; ++byte)
        if (code_page_437[byte] == static_cast<char32_t>(code_point)) return byte;
    return -1;
}

}  // namespace

struct TerminalConsole::State {
    // SIGINT, SIGTERM and SIGHUP end the run, SIGWINCH is a resize; all are
    // taken in the waits, so that they are handled in the program's own flow
    // and the terminal is always restored.
    SignalWatch signals{SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH};
    struct sigaction old_actions[std::size(handled_signals)]{};
    SCREEN* screen = nullptr;
    int rows = ScreenBuffer::rows;  // shown, from the top
    bool utf8 = false;
    bool too_small = false;
    bool repaint_all = false;
    std::optional<Key> pushed_back;
    // A view larger than the screen buffer, as last drawn, and its cursor.
    std::optional<Canvas> view;
    Position view_cursor{1, 1};
    bool views_shown = false;  // a view drawn for the terminal's size: a resize ends a wait

    // One cell at (column, row) from 1: the byte as a code page 437 glyph.
    void draw_cell(int column, int row, unsigned char byte) const {
        if (byte >= 32 && byte < 127) {
            mvaddch(row - 1, column - 1, byte);
        } else if (utf8) {
            wchar_t glyph[2] = {static_cast<wchar_t>(code_page_437[byte]), 0};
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

    // One raw code from ncurses: a byte or a KEY_ value; ERR when nothing
    // comes within `wait_ms` (0: only what is there already).
    static int next_code(int wait_ms) {
        wtimeout(stdscr, wait_ms);
        return wgetch(stdscr);
    }

    Key decode_utf8(int lead) {
        int continuation = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
        int code_point = lead & (0x3F >> continuation);
        for (int i = 0; i < continuation; ++i) {
            int next = next_code(sequence_gap_ms);
            if (next == ERR || (next & 0xC0) != 0x80) return Key{foreign_character_key};
            code_point = (code_point << 6) | (next & 0x3F);
        }
        int character = character_of(code_point);
        return character >= 0 ? Key{character} : Key{foreign_character_key + code_point};
    }

    // A control sequence ncurses does not know (CSI parameters, intermediates,
    // final byte; or SS3 and one byte) still makes one key.
    Key decode_escape_sequence(int introducer) {
        int parameter = 0;
        auto key_of = [&](int final_byte) {
            return Key{moving_key_sequence(parameter, final_byte).value_or(escape_sequence_key + final_byte)};
        };
        if (introducer == 'O') {
            int final_byte = next_code(sequence_gap_ms);
            return final_byte == ERR ? Key{escape_sequence_key} : key_of(final_byte);
        }
        for (;;) {
            int next = next_code(sequence_gap_ms);
            if (next == ERR || next < 0x20 || next > 0x7E) return Key{escape_sequence_key};
            if (next >= 0x40) return key_of(next);
            if (next >= '0' && next <= '9') parameter = std::min(parameter * 10 + (next - '0'), 1000);
        }
    }

    Key decode(int code) {
        if (code == '\n' || code == '\r' || code == KEY_ENTER) return Key{Key::enter};
        if (code == KEY_BACKSPACE || code == 127 || code == 8) return Key{Key::backspace};
        if (code >= KEY_MIN) return Key{moving_key(code)};
        if (code == 27) {
            // ncurses has already waited for the rest of a known sequence, so
            // what follows at once belongs to this key.
            int next = next_code(0);
            if (next == ERR) return Key{27};
            if (next == '[' || next == 'O') return decode_escape_sequence(next);
            Key with_alt = decode(next);
            return Key{alt_key + with_alt.code};
        }
        if (utf8 && code >= 0xC2 && code <= 0xF4) return decode_utf8(code);
        return Key{code};
    }

    // Keys typed while the terminal is too small to show the screen, dropped
    // since whoever typed them could not see what they would answer.
    bool dropped_keys = false;

    std::optional<Key> take_key_if_any() {
        if (too_small) {
            pushed_back.reset();
            for (int code; (code = next_code(0)) != ERR;) dropped_keys = dropped_keys || code != KEY_RESIZE;
            return std::nullopt;
        }
        if (pushed_back) return pushed_back;
        int code;
        do code = next_code(0);
        while (code == KEY_RESIZE);  // resizes come through the signal descriptor
        if (code == ERR) return std::nullopt;
        pushed_back = decode(code);
        return pushed_back;
    }
};

TerminalConsole::TerminalConsole(int rows) : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.rows = rows;
    ask_to_grow(s.signals, rows);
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
    if (LINES < rows || COLS < ScreenBuffer::columns)
        throw Error("the terminal has " + std::to_string(COLS) + " columns and " + std::to_string(LINES) +
                    " rows; czlib needs at least 80 x " + std::to_string(rows) +
                    ": make the window larger (drag its edge, or run 'resize -s " + std::to_string(rows) +
                    " 80' in an xterm) and start again");
    cbreak();  // Ctrl-C stays a signal, read from the signal descriptor
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    set_escdelay(sequence_gap_ms);
    curs_set(1);
    erase();
    buffer().take_changed_rows();
    show();
}

// State's destructor restores the terminal, then the signals: those still
// pending take their course once the terminal is back.
TerminalConsole::~TerminalConsole() = default;

void TerminalConsole::show() {
    State& s = *state_;
    auto changed = buffer().take_changed_rows();
    if (s.too_small) return;
    if (s.repaint_all) changed.set();
    s.repaint_all = false;
    for (int r = 1; r <= s.rows; ++r) {
        if (!changed.test(r - 1)) continue;
        for (int c = 1; c <= ScreenBuffer::columns; ++c) s.draw_cell(c, r, screen().at(c, r));
    }
    move(cursor().row - 1, cursor().column - 1);
    refresh();
}

void TerminalConsole::handle_resize() {
    State& s = *state_;
    std::optional<winsize> size = terminal_size();
    if (!size) return;
    resizeterm(size->ws_row, size->ws_col);
    s.too_small = !big_enough(*size, s.rows);
    erase();
    clearok(curscr, TRUE);
    if (s.too_small) {
        std::string message = "The terminal is too small for czlib: make it at least 80 columns by " +
                              std::to_string(s.rows) + " rows.";
        mvaddstr(0, 0, message.c_str());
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

Position TerminalConsole::view_size() {
    return {std::max(COLS, ScreenBuffer::columns), std::max(LINES, state_->rows)};
}

void TerminalConsole::show_view(const Canvas& view, Position cursor) {
    State& s = *state_;
    s.views_shown = true;
    if (view.columns() <= ScreenBuffer::columns && view.rows() <= s.rows) {
        if (s.view) s.repaint_all = true;  // the screen shows the larger view still
        s.view.reset();
        Console::show_view(view, cursor);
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

bool TerminalConsole::draws_glyphs() { return state_->utf8; }

void TerminalConsole::take_signals() {
    while (std::optional<int> signal_number = state_->signals.take()) {
        if (*signal_number != SIGWINCH) throw Interrupted(*signal_number);
        handle_resize();
    }
}

Key TerminalConsole::read_key() {
    for (;;) {
        if (key_waiting()) {
            Key key = *state_->pushed_back;
            state_->pushed_back.reset();
            return key;
        }
        wait_for_key_or({}, -1);
    }
}

bool TerminalConsole::key_waiting() { return state_->take_key_if_any().has_value(); }

void TerminalConsole::wait_for_key_or(std::span<pollfd> fds, int timeout_ms) {
    State& s = *state_;
    std::vector<pollfd> all(fds.begin(), fds.end());
    const std::size_t keyboard = all.size();
    all.push_back({STDIN_FILENO, POLLIN, 0});
    all.push_back({s.signals.fd(), POLLIN, 0});
    std::optional<Clock::time_point> deadline;
    if (timeout_ms >= 0) deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        int wait_ms = key_waiting() ? 0 : poll_timeout_until(deadline);
        int ready = ::poll(all.data(), all.size(), wait_ms);
        if (ready < 0) {
            if (errno == EINTR) continue;
            throw InputEnded("cannot wait for the keyboard: " + system_reason(errno));
        }
        for (std::size_t i = 0; i < fds.size(); ++i) fds[i].revents = all[i].revents;
        if (all[keyboard + 1].revents) take_signals();
        short keyboard_events = all[keyboard].revents;
        if (keyboard_events & POLLIN) {
            if (key_waiting()) return;
            if (s.dropped_keys) {
                s.dropped_keys = false;  // taken and dropped while too small: wait on
                if (wait_ms == 0) return;
                continue;
            }
            // Readable yet no byte: the terminal is at its end.
            throw InputEnded("the terminal has closed");
        }
        if (keyboard_events & (POLLHUP | POLLERR | POLLNVAL)) throw InputEnded("the terminal has gone");
        if (ready > 0 && all[keyboard + 1].revents == 0) return;
        if (wait_ms == 0 || s.views_shown) return;  // a view is drawn again for the new size
        // Only a resize came: wait on for what was asked.
    }
}

}  // namespace czlib
