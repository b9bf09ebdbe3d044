/*
 * Keeps the text screen as an array of bytes with a cursor and a set of changed rows. Printing
 * goes through put_cell and new_line, which wrap and scroll, while set_cell bypasses the cursor.
 * Changes of content mark their rows until take_changed_rows collects the marks; moving the cursor
 * marks none.
 */
#include "core/screen_buffer.h"

#include <algorithm>

namespace czlib {

ScreenBuffer::ScreenBuffer() { clear(); }

void ScreenBuffer::clear() {
    for (auto& row : cells_) row.fill(' ');
    cursor_ = {1, 1};
    changed_.set();
}

void ScreenBuffer::clear_rows(int first, int last) {
    first = std::clamp(first, 1, rows);
    last = std::clamp(last, 1, rows);
    for (int r = first; r <= last; ++r) {
        cells_[r - 1].fill(' ');
        changed_.set(r - 1);
    }
}

void ScreenBuffer::move_to(int column, int row) {
    cursor_ = {std::clamp(column, 1, columns), std::clamp(row, 1, rows)};
}

void ScreenBuffer::new_line() {
    cursor_.column = 1;
    if (cursor_.row < rows) {
        ++cursor_.row;
        return;
    }
    // The rows move up in ascending order, so none is overwritten before it is copied. Row 1 is
    // lost, the cursor stays on row 25, and all rows count as changed because their contents
    // moved.
    std::copy(cells_.begin() + 1, cells_.end(), cells_.begin());
    cells_[rows - 1].fill(' ');
    changed_.set();
}

void ScreenBuffer::set_cell(int column, int row, unsigned char byte) {
    if (column < 1 || column > columns || row < 1 || row > rows) return;
    // An equal byte leaves the row unmarked, so redrawing a whole view marks just the rows that
    // differ.
    if (cells_[row - 1][column - 1] == byte) return;
    cells_[row - 1][column - 1] = byte;
    changed_.set(row - 1);
}

void ScreenBuffer::put_cell(unsigned char byte) {
    cells_[cursor_.row - 1][cursor_.column - 1] = byte;
    changed_.set(cursor_.row - 1);
    // The wrap comes as column 80 is filled, not with the next byte: 80 characters from column 1
    // of row 5 leave the cursor on row 6, and a '\n' after them moves it to row 7.
    if (cursor_.column == columns)
        new_line();
    else
        ++cursor_.column;
}

void ScreenBuffer::print(std::string_view text) {
    for (char c : text) {
        if (c == '\n')
            new_line();
        else
            put_cell(static_cast<unsigned char>(c));
    }
}

void ScreenBuffer::print_glyphs(std::string_view bytes) {
    for (char c : bytes) put_cell(static_cast<unsigned char>(c));
}

std::string ScreenBuffer::row_text(int row) const {
    std::string line;
    for (unsigned char c : cells_[row - 1]) line += c == 0 ? ' ' : static_cast<char>(c);
    // In a row of spaces the search gives npos, and npos + 1 is 0, so the whole line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

std::string ScreenBuffer::text() const {
    std::string all;
    for (int r = 1; r <= rows; ++r) all += row_text(r) + '\n';
    return all;
}

std::bitset<ScreenBuffer::rows> ScreenBuffer::take_changed_rows() {
    auto changed = changed_;
    changed_.reset();
    return changed;
}

int row_left_out(const ScreenBuffer& cells) {
    for (int row = ScreenBuffer::rows - 2; row >= 1; --row)
        if (cells.row_text(row).empty()) return row;
    for (int row = ScreenBuffer::rows - 1; row <= ScreenBuffer::rows; ++row)
        if (cells.row_text(row).empty()) return row;
    return 1;  // the title of a list: what the prompt area says is what the user must see
}

}  // namespace czlib
