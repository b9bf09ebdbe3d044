#include "core/console.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace czlib {

void Console::clear_screen() {
    screen_.clear();
    show();
}

void Console::clear_rows(int first, int last) {
    screen_.clear_rows(first, last);
    show();
}

void Console::move_to(int column, int row) {
    screen_.move_to(column, row);
    show();
}

void Console::print(std::string_view text) {
    screen_.print(text);
    show();
}

void Console::print_glyphs(std::string_view bytes) {
    screen_.print_glyphs(bytes);
    show();
}

void Console::show_view(const Canvas& view, Position cursor) {
    const int rows = std::min(view.rows(), ScreenBuffer::rows);
    const int columns = std::min(view.columns(), ScreenBuffer::columns);
    for (int row = 1; row <= rows; ++row)
        for (int column = 1; column <= columns; ++column) screen_.set_cell(column, row, view.at(column, row));
    screen_.move_to(cursor.column, cursor.row);
    show();
}

void Console::printf(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (length > 0) print(std::string_view(text, std::min<std::size_t>(length, sizeof text - 1)));
}

std::string Console::read_line(std::size_t max_characters) {
    std::string line;
    // Where each typed character was echoed, so backspace also steps back
    // across a wrap at column 80.
    std::vector<Position> echoed_at;
    for (;;) {
        Key key = read_key();
        if (key.code == Key::enter || key.code == '\r') {
            print("\n");
            return line;
        }
        if (key.code == Key::backspace || key.code == 127) {
            if (line.empty()) continue;
            line.pop_back();
            Position at = echoed_at.back();
            echoed_at.pop_back();
            screen_.move_to(at.column, at.row);
            screen_.print(" ");
            move_to(at.column, at.row);
            continue;
        }
        bool printable = key.has_character() && key.code >= ' ' && key.code != 127;
        if (!printable || line.size() >= max_characters) continue;
        echoed_at.push_back(cursor());
        line += static_cast<char>(key.code);
        print_glyphs(std::string(1, static_cast<char>(key.code)));
    }
}

}  // namespace czlib
