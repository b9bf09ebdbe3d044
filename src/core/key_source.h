#pragma once
// Where key presses come from: the keyboard of the menu or of a verb run from
// the shell. A MIDI wait watches it, so that a key can cut an exchange short.

#include <poll.h>

#include <span>

namespace czlib {

// One key press. Codes 0-255 are characters; keys without a character code
// (cursor and function keys, Alt combinations) arrive as one key each with a
// code from `special` up, never as a zero followed by a scan code.
struct Key {
    static constexpr int enter = '\n';
    static constexpr int backspace = 8;
    static constexpr int escape = 27;
    static constexpr int special = 0x100;
    // The keys a list is moved through, whatever sequence the terminal sends for them.
    static constexpr int up = special + 0x80001;
    static constexpr int down = up + 1;
    static constexpr int left = up + 2;
    static constexpr int right = up + 3;
    static constexpr int page_up = up + 4;
    static constexpr int page_down = up + 5;
    static constexpr int home = up + 6;
    static constexpr int end = up + 7;

    int code = 0;

    bool has_character() const { return code >= 0 && code < special; }
};

class KeySource {
public:
    virtual ~KeySource() = default;

    // Reads one key without echo, waiting as long as it takes. Throws
    // InputEnded when no key can ever come, Interrupted on a signal.
    virtual Key read_key() = 0;
    // Whether a key is waiting, without taking it.
    virtual bool key_waiting() = 0;
    // Blocks until a key is waiting, one of `fds` reports one of its events,
    // or `timeout_ms` has passed (negative: no limit). The events found are in
    // each revents. Throws as read_key does.
    virtual void wait_for_key_or(std::span<pollfd> fds, int timeout_ms) = 0;
};

}  // namespace czlib
