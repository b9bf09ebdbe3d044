#include "platform/terminal/terminal_keyboard.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <optional>
#include <vector>

#include "core/clock.h"
#include "core/errors.h"
#include "platform/terminal/code_page_437.h"

namespace czlib {

namespace {

// Key codes for keys without a character code. Callers only tell them apart
// from characters; the values merely keep different keys different.
constexpr int escape_sequence_key = Key::special + 0x100000;  // + final byte
constexpr int alt_key = 0x200000;                              // + the key pressed with Alt
constexpr int foreign_character_key = 0x400000;                // + Unicode code point

// How long the bytes of one key sequence may lie apart.
constexpr int sequence_gap_ms = 25;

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

}  // namespace

struct TerminalKeyboard::State {
    State(TerminalScreen& screen, SignalWatch& signals) : screen(screen), signals(signals), utf8(screen.draws_glyphs()) {}

    TerminalScreen& screen;
    SignalWatch& signals;
    bool utf8;
    std::optional<Key> pushed_back;
    // Keys typed while the terminal is too small to show the screen, dropped
    // since whoever typed them could not see what they would answer.
    bool dropped_keys = false;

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
        int character = code_page_437_byte(static_cast<char32_t>(code_point));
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

    std::optional<Key> take_key_if_any() {
        if (screen.too_small()) {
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

TerminalKeyboard::TerminalKeyboard(TerminalScreen& screen, SignalWatch& signals)
    : state_(std::make_unique<State>(screen, signals)) {
    cbreak();  // Ctrl-C stays a signal, read from the signal descriptor
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    set_escdelay(sequence_gap_ms);
}

TerminalKeyboard::~TerminalKeyboard() = default;

void TerminalKeyboard::take_signals() {
    while (std::optional<int> signal_number = state_->signals.take()) {
        if (*signal_number != SIGWINCH) throw Interrupted(*signal_number);
        state_->screen.handle_resize();
    }
}

Key TerminalKeyboard::read_key() {
    for (;;) {
        if (key_waiting()) {
            Key key = *state_->pushed_back;
            state_->pushed_back.reset();
            return key;
        }
        wait_for_key_or({}, -1);
    }
}

bool TerminalKeyboard::key_waiting() { return state_->take_key_if_any().has_value(); }

void TerminalKeyboard::wait_for_key_or(std::span<pollfd> fds, int timeout_ms) {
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
        if (wait_ms == 0 || s.screen.views_shown()) return;  // a view is drawn again for the new size
        // Only a resize came: wait on for what was asked.
    }
}

}  // namespace czlib
