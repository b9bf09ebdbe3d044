#pragma once
// The text console the whole user interface is drawn on: an 80 x 25 screen
// with a cursor, and a keyboard that can be read, peeked at, and waited on
// together with a MIDI device. Dialogues talk only to this interface; the
// real terminal and the in-memory test screen implement it.

#include <poll.h>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "platform/screen_buffer.h"

namespace czlib {

// One key press. Codes 0-255 are characters; keys without a character code
// (cursor and function keys, Alt combinations) arrive as one key each with a
// code from `special` up, never as a zero followed by a scan code.
struct Key {
    static constexpr int enter = '\n';
    static constexpr int backspace = 8;
    static constexpr int special = 0x100;

    int code = 0;

    bool has_character() const { return code >= 0 && code < special; }
};

class Console {
public:
    virtual ~Console() = default;

    void clear_screen();
    void clear_rows(int first, int last);
    void move_to(int column, int row);
    Position cursor() const { return screen_.cursor(); }
    void print(std::string_view text);
    void print_glyphs(std::string_view bytes);
    void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Reads one key without echo, waiting as long as it takes. Throws
    // InputEnded when no key can ever come, Interrupted on a signal.
    virtual Key read_key() = 0;
    // Whether a key is waiting, without taking it.
    virtual bool key_waiting() = 0;
    // Blocks until a key is waiting, one of `fds` reports one of its events,
    // or `timeout_ms` has passed (negative: no limit). The events found are in
    // each revents. Throws as read_key does.
    virtual void wait_for_key_or(std::span<pollfd> fds, int timeout_ms) = 0;

    // Reads a line typed at the cursor with echo and backspace editing; at
    // most `max_characters` are taken, further keys are refused. The line
    // end is not stored; the cursor moves to the start of the next row.
    std::string read_line(std::size_t max_characters);

    const ScreenBuffer& screen() const { return screen_; }

protected:
    // Called after every change to the screen or the cursor, so that what was
    // printed is visible before the next cursor move or key read.
    virtual void show() {}
    ScreenBuffer& buffer() { return screen_; }

private:
    ScreenBuffer screen_;
};

}  // namespace czlib
