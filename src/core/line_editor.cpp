/*
 * Turns key presses into an edited, echoed line. read_line passes keys one by one to
 * LineEditor::take until it returns true, then gives back the text, or nothing after Esc. line_
 * and echoed_at_ grow and shrink together, one screen position per character, so an erase goes
 * back to the cell where that character was drawn.
 */
#include "core/line_editor.h"

#include "core/printable.h"

namespace czlib {

namespace {

constexpr int control_u = 21;  // the terminal's "kill": the whole line taken back

}  // namespace

void LineEditor::take_back_all() {
    while (!echoed_at_.empty()) {
        screen_.erase_cell(echoed_at_.back());
        echoed_at_.pop_back();
    }
    line_.clear();
}

void LineEditor::say_full() {
    if (full_.text.empty()) return;
    // The cursor goes back afterwards, so the next echo or erase still happens at the end of the
    // typed line.
    const Position back = screen_.cursor();
    screen_.move_to(full_.at.column, full_.at.row);
    screen_.print(full_.text);
    screen_.move_to(back.column, back.row);
}

bool LineEditor::take(Key key) {
    if (key.code == Key::escape) {
        take_back_all();
        cancelled_ = true;
    }
    // Esc comes through here too, after its own block has emptied the line.
    if (key.code == Key::enter || key.code == '\r' || key.code == Key::escape) {
        screen_.print("\n");
        return true;
    }
    if (key.code == control_u) {
        take_back_all();
        return false;
    }
    if (key.code == Key::backspace || key.code == 127) {
        if (line_.empty()) return false;
        line_.pop_back();
        screen_.erase_cell(echoed_at_.back());
        echoed_at_.pop_back();
        return false;
    }
    if (!key.has_character() || is_control(key.code)) return false;
    if (line_.size() >= max_characters_) {
        say_full();
        return false;
    }
    // Read before the glyph is printed, because printing moves the cursor on.
    echoed_at_.push_back(screen_.cursor());
    line_ += static_cast<char>(key.code);
    screen_.print_glyphs(std::string(1, static_cast<char>(key.code)));
    return false;
}

std::optional<std::string> read_line(Screen& screen, KeySource& keys, std::size_t max_characters, LineFull full) {
    LineEditor editor(screen, max_characters, std::move(full));
    while (!editor.take(keys.read_key())) {
    }
    if (editor.cancelled()) return std::nullopt;
    return editor.line();
}

}  // namespace czlib
