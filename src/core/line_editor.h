#pragma once
// The editing of a line typed at the cursor: echo, backspace and Enter, the
// same on every screen and keyboard.

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/key_source.h"
#include "core/screen.h"

namespace czlib {

// What a full line says, and where, when a key is refused for want of room;
// no text, nothing said.
struct LineFull {
    std::string text;
    Position at{};
};

class LineEditor {
public:
    // A line typed at the screen's cursor, of at most `max_characters`.
    LineEditor(Screen& screen, std::size_t max_characters, LineFull full = {})
        : screen_(screen), max_characters_(max_characters), full_(std::move(full)) {}

    // Takes one key: a printable character is echoed and added (refused once
    // the line is full), backspace takes the last one back, Ctrl-U all of
    // them, Enter (or CR) ends the line and moves the cursor to the start of
    // the next row, Esc does the same with the line taken back, cancelled;
    // other keys are refused. Returns whether the line has ended.
    bool take(Key key);
    // The line so far, its end not stored.
    const std::string& line() const { return line_; }
    // Whether Esc ended the line.
    bool cancelled() const { return cancelled_; }

private:
    Screen& screen_;
    std::size_t max_characters_;
    LineFull full_;
    std::string line_;
    // Where each typed character was echoed, so backspace also steps back
    // across a wrap at column 80.
    std::vector<Position> echoed_at_;
    bool cancelled_ = false;

    void take_back_all();
    void say_full();
};

// Reads a line from `keys` with a LineEditor on `screen`; none when Esc
// cancelled it.
std::optional<std::string> read_line(Screen& screen, KeySource& keys, std::size_t max_characters, LineFull full = {});

}  // namespace czlib
