#pragma once
// The console the whole user interface talks to: a screen to draw on, a
// keyboard to read, peek at and wait on together with a MIDI device, and the
// line editor working on both. The real terminal, the verbs' keyboard and
// the in-memory test screen each bring their own screen and keyboard.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/canvas.h"
#include "core/key_source.h"
#include "core/line_editor.h"
#include "core/screen.h"

namespace czlib {

class Console : public KeySource {
public:
    Console(Screen& screen, KeySource& keys) : screen_(screen), keys_(keys) {}
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // The screen's drawing, as Screen describes it.
    void clear_screen() { screen_.clear_screen(); }
    void clear_rows(int first, int last) { screen_.clear_rows(first, last); }
    void move_to(int column, int row) { screen_.move_to(column, row); }
    Position cursor() const { return screen_.cursor(); }
    void print(std::string_view text) { screen_.print(text); }
    void print_glyphs(std::string_view bytes) { screen_.print_glyphs(bytes); }
    void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    Position view_size() { return screen_.view_size(); }
    void show_view(const Canvas& view, Position cursor) { screen_.show_view(view, cursor); }
    bool draws_glyphs() { return screen_.draws_glyphs(); }

    // The keyboard, as KeySource describes it.
    Key read_key() override { return keys_.read_key(); }
    bool key_waiting() override { return keys_.key_waiting(); }
    void wait_for_key_or(std::span<pollfd> fds, int timeout_ms) override { keys_.wait_for_key_or(fds, timeout_ms); }

    // Reads a line typed at the cursor with echo and backspace editing (see
    // LineEditor); at most `max_characters` are taken. None when Esc
    // cancelled it. `full` is said once a key is refused for want of room.
    std::optional<std::string> read_line(std::size_t max_characters, LineFull full = {});

    Screen& screen() { return screen_; }
    const Screen& screen() const { return screen_; }
    KeySource& keys() { return keys_; }

private:
    Screen& screen_;
    KeySource& keys_;
};

// What a console that owns its screen and keyboard holds, as its first base,
// so that both are made before the Console that works on them and go after it.
template <typename OwnScreen, typename OwnKeys>
struct ConsoleParts {
    OwnScreen own_screen;
    OwnKeys own_keys;
};

}  // namespace czlib
