#pragma once
// The 80 x 25 text screen as a DOS console keeps it: a cursor, cells of one
// byte each, wrapping after column 80 and scrolling past row 25. Both consoles
// draw through it, so text lands in the same cells on the test screen and on
// the real terminal, and nothing is ever written outside the screen.

#include <array>
#include <bitset>
#include <string>
#include <string_view>

namespace czlib {

struct Position {
    int column;  // 1..80
    int row;     // 1..25
    bool operator==(const Position&) const = default;
};

class ScreenBuffer {
public:
    static constexpr int columns = 80;
    static constexpr int rows = 25;

    ScreenBuffer();

    void clear();
    void clear_rows(int first, int last);
    // Positions outside the screen are pulled to its nearest edge.
    void move_to(int column, int row);
    Position cursor() const { return cursor_; }

    // '\n' goes to column 1 of the next row; every other byte fills a cell.
    void print(std::string_view text);
    // Every byte fills a cell, '\n' included: for data such as tone names.
    void print_glyphs(std::string_view bytes);

    // Sets the cell at (column, row), on the screen, the cursor staying: for a view drawn whole.
    void set_cell(int column, int row, unsigned char byte);

    unsigned char at(int column, int row) const { return cells_[row - 1][column - 1]; }
    // The row as text, zero bytes shown as spaces, trailing spaces removed.
    std::string row_text(int row) const;
    // All 25 rows, each followed by '\n'.
    std::string text() const;

    // Rows changed since the last call, for a display that mirrors the buffer.
    std::bitset<rows> take_changed_rows();

private:
    void put_cell(unsigned char byte);
    void new_line();

    std::array<std::array<unsigned char, columns>, rows> cells_;
    Position cursor_{1, 1};
    std::bitset<rows> changed_;
};

// The row (1-25) a terminal one row short of the screen (80 x 24) leaves
// out, so that the prompt band on rows 24-25 stays whole and nothing written
// is lost: row 23 when it is blank, which puts the band on rows 23-24; else
// the nearest blank row above it; else row 24 or 25 when blank; else (a list
// of 64 names with a question, refusal or notice below it) row 1, the list's
// title, so that every line the prompt area holds still shows.
int row_left_out(const ScreenBuffer& cells);

}  // namespace czlib
