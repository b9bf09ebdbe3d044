#pragma once
// The lines of a text wider than a terminal window of 80 columns, and a
// text whose lines were broken between words joined again.

#include <sstream>
#include <string>
#include <vector>

namespace czlib::testing {

// A carriage return starts the row again, as a progress bar redrawn in place.
inline std::vector<std::string> lines_wider_than(const std::string& text, std::size_t columns = 80) {
    std::vector<std::string> wide;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (const std::size_t back = line.find_last_of('\r'); (back == std::string::npos ? line : line.substr(back + 1)).size() > columns)
            wide.push_back(line);
    return wide;
}

// `text` as one line, each line break a space: a message the verbs broke
// between words, to be read where it broke does not matter (a pid, a
// file name of any length).
inline std::string joined_lines(std::string text) {
    if (!text.empty() && text.back() == '\n') text.pop_back();
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text;
}

}  // namespace czlib::testing
