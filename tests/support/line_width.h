#pragma once
// The lines of a text wider than a terminal window of 80 columns.

#include <sstream>
#include <string>
#include <vector>

namespace czlib::testing {

inline std::vector<std::string> lines_wider_than(const std::string& text, std::size_t columns = 80) {
    std::vector<std::string> wide;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.size() > columns) wide.push_back(line);
    return wide;
}

}  // namespace czlib::testing
