#pragma once
// The 80 x 25 screen the whole user interface is drawn on, with a cursor,
// kept in memory; a display (the real terminal) mirrors it by overriding
// show(). Dialogues draw only through this interface.

#include <cstdarg>
#include <string_view>

#include "core/canvas.h"
#include "core/screen_buffer.h"

namespace czlib {

class Screen {
public:
    virtual ~Screen() = default;

    // Blanks the whole screen and puts the cursor at (1, 1).
    void clear_screen();
    // Blanks rows `first` to `last` across all 80 columns; the cursor stays.
    void clear_rows(int first, int last);
    // Puts the cursor at (column, row), pulled onto the screen when outside it.
    void move_to(int column, int row);
    // Where the next character will be printed.
    Position cursor() const { return cells_.cursor(); }
    // Prints text at the cursor; "\n" goes to column 1 of the next row.
    void print(std::string_view text);
    // Prints bytes as glyphs, one cell each, control bytes included: for data such as tone names.
    void print_glyphs(std::string_view bytes);
    // Prints formatted text at the cursor, as print does.
    void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void vprintf(const char* format, va_list args) __attribute__((format(printf, 2, 0)));
    // Blanks the cell at `at` and leaves the cursor there: a typed character taken back.
    void erase_cell(Position at);

    // The size a full-screen view may draw in: at least the screen's 80 x 25
    // (or the rows the terminal shows); more where a terminal offers more.
    virtual Position view_size() { return {ScreenBuffer::columns, ScreenBuffer::rows}; }
    // Shows `view`, built for view_size(), with the cursor at `cursor`. Here
    // its top left 80 x 25 cells fill the screen; a larger terminal shows all.
    virtual void show_view(const Canvas& view, Position cursor);
    // Whether the box-drawing and block glyphs of bytes 0x80-0xFF show as
    // such; where not, a view draws with plain ASCII.
    virtual bool draws_glyphs() { return true; }

    // The cells as they stand, for the displays that mirror them and for tests.
    const ScreenBuffer& cells() const { return cells_; }

protected:
    // Called after every change to the screen or the cursor, so that what was
    // printed is visible before the next cursor move or key read.
    virtual void show() {}
    ScreenBuffer& buffer() { return cells_; }

private:
    ScreenBuffer cells_;
};

}  // namespace czlib
