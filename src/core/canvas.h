#pragma once
// A screen of any size as cells of one byte each, drawn as the console draws
// its bytes (code page 437 glyphs): what a full-screen view builds whole and
// hands to the console, so that a terminal larger than 80 x 25 can show all
// of it.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace czlib {

class Canvas {
public:
    Canvas(int columns, int rows)
        : columns_(std::max(columns, 1)), rows_(std::max(rows, 1)),
          cells_(static_cast<std::size_t>(columns_ * rows_), ' ') {}

    int columns() const { return columns_; }
    int rows() const { return rows_; }

    // Puts `bytes` from (column, row) on, one cell each; what falls outside is dropped.
    void put(int column, int row, std::string_view bytes) {
        if (row < 1 || row > rows_) return;
        for (unsigned char byte : bytes) {
            if (column >= 1 && column <= columns_) cells_[index(column, row)] = static_cast<char>(byte);
            ++column;
        }
    }
    void put(int column, int row, unsigned char byte) { put(column, row, std::string_view(reinterpret_cast<const char*>(&byte), 1)); }

    unsigned char at(int column, int row) const { return static_cast<unsigned char>(cells_[index(column, row)]); }

    // The row as text, trailing spaces removed.
    std::string row_text(int row) const {
        std::string text(cells_.begin() + index(1, row), cells_.begin() + index(1, row) + columns_);
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }

private:
    std::size_t index(int column, int row) const { return static_cast<std::size_t>((row - 1) * columns_ + column - 1); }

    int columns_;
    int rows_;
    std::string cells_;
};

}  // namespace czlib
