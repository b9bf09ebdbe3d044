#pragma once
// An in-memory console: the 80 x 25 screen as cells, and keys scripted in
// advance (see ScriptedKeys). A test may make it report a larger view size,
// as a taller or wider terminal does; the view last shown is then kept whole.

#include <optional>
#include <string>
#include <string_view>

#include "core/console.h"
#include "support/scripted_keys.h"

namespace czlib {

// The screen of a ScreenConsole: views of the size a test sets, the last one kept.
class ViewScreen : public Screen {
public:
    Position view_size() override { return size; }
    void show_view(const Canvas& view, Position cursor) override {
        shown = view;
        shown_cursor = cursor;
        Screen::show_view(view, cursor);
    }

    Position size{ScreenBuffer::columns, ScreenBuffer::rows};
    std::optional<Canvas> shown;
    Position shown_cursor{1, 1};
};

class ScreenConsole : private ConsoleParts<ViewScreen, ScriptedKeys>, public Console {
public:
    explicit ScreenConsole(int idle_ms = 2000)
        : ConsoleParts<ViewScreen, ScriptedKeys>{ViewScreen{}, ScriptedKeys{idle_ms}}, Console(own_screen, own_keys) {}

    void type(std::string_view keys) { own_keys.type(keys); }
    void type_line(std::string_view line) { own_keys.type_line(line); }
    void press(int key_code) { own_keys.press(key_code); }
    void press_when_idle(std::string_view keys) { own_keys.press_when_idle(keys); }
    void when_idle(std::function<void()> action) { own_keys.when_idle(std::move(action)); }
    void let_short_waits_pass() { own_keys.let_short_waits_pass(); }
    std::size_t keys_left() const { return own_keys.keys_left(); }

    std::string row(int row) const { return own_screen.cells().row_text(row); }
    std::string text() const { return own_screen.cells().text(); }

    // The view size reported from now on, as a terminal of `columns` x `rows` has.
    void set_view_size(int columns, int rows) { own_screen.size = {columns, rows}; }
    // Row `row` of the view last shown ("" below it), or of the screen when none was.
    std::string view_row(int row) const {
        if (!own_screen.shown) return row <= ScreenBuffer::rows ? this->row(row) : "";
        return row <= own_screen.shown->rows() ? own_screen.shown->row_text(row) : "";
    }
    // How many rows the view last shown has.
    int view_rows() const { return own_screen.shown ? own_screen.shown->rows() : ScreenBuffer::rows; }
    Position view_cursor() const { return own_screen.shown ? own_screen.shown_cursor : cursor(); }
};

}  // namespace czlib
