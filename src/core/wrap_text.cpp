#include "core/wrap_text.h"

namespace czlib {

std::vector<std::string> wrap_text(std::string_view text, std::size_t width) {
    std::vector<std::string> lines;
    while (text.size() > width) {
        std::size_t cut = text.substr(0, width + 1).find_last_of(' ');
        if (cut == std::string_view::npos || cut == 0) {
            lines.emplace_back(text.substr(0, width));  // one word wider than a row
            text.remove_prefix(width);
        } else {
            lines.emplace_back(text.substr(0, cut));
            text.remove_prefix(cut + 1);
        }
    }
    lines.emplace_back(text);
    return lines;
}

}  // namespace czlib
