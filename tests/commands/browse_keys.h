#pragma once
// Keys as the terminal delivers them, for driving the browse view and its model.

#include <string_view>
#include <vector>

namespace czlib::testing {

struct Keys {
    std::vector<int> codes;
    Keys& press(int code, int times = 1) {
        codes.insert(codes.end(), static_cast<std::size_t>(times), code);
        return *this;
    }
    Keys& type(std::string_view text) {
        for (char c : text) codes.push_back(static_cast<unsigned char>(c));
        return *this;
    }
};

}  // namespace czlib::testing
