#pragma once
// An in-memory console: the 80 x 25 screen as cells, and keys scripted in
// advance (see ScriptedKeys).

#include <string>
#include <string_view>

#include "core/console.h"
#include "support/scripted_keys.h"

namespace czlib {

class ScreenConsole : private ConsoleParts<Screen, ScriptedKeys>, public Console {
public:
    explicit ScreenConsole(int idle_ms = 2000)
        : ConsoleParts<Screen, ScriptedKeys>{Screen{}, ScriptedKeys{idle_ms}}, Console(own_screen, own_keys) {}

    void type(std::string_view keys) { own_keys.type(keys); }
    void type_line(std::string_view line) { own_keys.type_line(line); }
    void press(int key_code) { own_keys.press(key_code); }
    void press_when_idle(std::string_view keys) { own_keys.press_when_idle(keys); }
    void let_short_waits_pass() { own_keys.let_short_waits_pass(); }
    std::size_t keys_left() const { return own_keys.keys_left(); }

    std::string row(int row) const { return own_screen.cells().row_text(row); }
    std::string text() const { return own_screen.cells().text(); }
};

}  // namespace czlib
