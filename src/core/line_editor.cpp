#include "core/line_editor.h"

namespace czlib {

bool LineEditor::take(Key key) {
    if (key.code == Key::enter || key.code == '\r') {
        screen_.print("\n");
        return true;
    }
    if (key.code == Key::backspace || key.code == 127) {
        if (line_.empty()) return false;
        line_.pop_back();
        screen_.erase_cell(echoed_at_.back());
        echoed_at_.pop_back();
        return false;
    }
    bool printable = key.has_character() && key.code >= ' ' && key.code != 127;
    if (!printable || line_.size() >= max_characters_) return false;
    echoed_at_.push_back(screen_.cursor());
    line_ += static_cast<char>(key.code);
    screen_.print_glyphs(std::string(1, static_cast<char>(key.code)));
    return false;
}

std::string read_line(Screen& screen, KeySource& keys, std::size_t max_characters) {
    LineEditor editor(screen, max_characters);
    while (!editor.take(keys.read_key())) {
    }
    return editor.line();
}

}  // namespace czlib
