/*
 * Drawing calls change the cells in the ScreenBuffer first and then call show(), so a display that
 * overrides it finds the finished state.
 */
#include "core/screen.h"

#include <algorithm>
#include <cstdio>

namespace czlib {

void Screen::clear_screen() {
    cells_.clear();
    show();
}

void Screen::clear_rows(int first, int last) {
    cells_.clear_rows(first, last);
    show();
}

void Screen::move_to(int column, int row) {
    cells_.move_to(column, row);
    show();
}

void Screen::print(std::string_view text) {
    cells_.print(text);
    show();
}

void Screen::print_glyphs(std::string_view bytes) {
    cells_.print_glyphs(bytes);
    show();
}

void Screen::erase_cell(Position at) {
    cells_.move_to(at.column, at.row);
    cells_.print(" ");
    move_to(at.column, at.row);
}

void Screen::show_view(const Canvas& view, Position cursor) {
    const int rows = std::min(view.rows(), ScreenBuffer::rows);
    const int columns = std::min(view.columns(), ScreenBuffer::columns);
    // Cells beyond a smaller view keep what they held.
    for (int row = 1; row <= rows; ++row)
        for (int column = 1; column <= columns; ++column) cells_.set_cell(column, row, view.at(column, row));
    cells_.move_to(cursor.column, cursor.row);
    show();
}

void Screen::printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
}

void Screen::vprintf(const char* format, va_list args) {
    char text[512];
    int length = std::vsnprintf(text, sizeof text, format, args);
    // vsnprintf returns the length the whole text would have, so 600 characters are cut to the 511
    // that fit before the terminator. A negative result, a failed conversion, prints nothing.
    if (length > 0) print(std::string_view(text, std::min<std::size_t>(length, sizeof text - 1)));
}

}  // namespace czlib
