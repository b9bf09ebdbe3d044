/*
 * Breaks text into rows greedily: the outer loop takes one newline-ended line at a time, and the
 * inner one cuts rows off it until the rest fits.
 */
#include "core/wrap_text.h"

namespace czlib {

std::vector<std::string> wrap_text(std::string_view text, std::size_t width) {
    std::vector<std::string> lines;
    for (;;) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        while (line.size() > width) {
            // Looks one character past the row, so a space right after a full row counts: width 5
            // cuts "hello world" at 5.
            std::size_t cut = line.substr(0, width + 1).find_last_of(' ');
            if (cut == std::string_view::npos || cut == 0) {
                lines.emplace_back(line.substr(0, width));  // one word wider than a row
                line.remove_prefix(width);
            } else {
                lines.emplace_back(line.substr(0, cut));
                line.remove_prefix(cut + 1);
            }
        }
        lines.emplace_back(line);
        if (end == std::string_view::npos) return lines;
        text.remove_prefix(end + 1);
    }
}

}  // namespace czlib
