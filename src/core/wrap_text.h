#pragma once
// Text broken into lines between words, for a screen, a window or a
// terminal of a given width.

#include <string>
#include <string_view>
#include <vector>

namespace czlib {

// `text` in lines of at most `width` columns, broken at spaces; a word wider
// than a line is split, and a newline ends a line.
std::vector<std::string> wrap_text(std::string_view text, std::size_t width);

}  // namespace czlib
