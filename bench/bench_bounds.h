#pragma once
// How a benchmark states its bounds and fails them: each bounded figure is
// printed with its bound and "met" or "MISSED", and the program exits 1 when
// any bound was missed. A bound is written once, where it is checked. A noisy
// machine may run a benchmark again; its bounds stay as they are.

#include <cmath>
#include <cstdio>
#include <string>

namespace czlib::bench {

class Bounds {
public:
    // `figure` is to be at most `most` (in `unit`, if any); printed with its bound.
    bool at_most(const std::string& what, double figure, double most, const std::string& unit = "") {
        return check(what, figure, figure <= most, "at most", most, unit);
    }
    bool at_least(const std::string& what, double figure, double least, const std::string& unit = "") {
        return check(what, figure, figure >= least, "at least", least, unit);
    }
    bool exactly(const std::string& what, double figure, double expected, const std::string& unit = "") {
        return check(what, figure, figure == expected, "exactly", expected, unit);
    }

    // What main returns: 0 when every bound was met, 1 when one was missed.
    int exit_status() const {
        std::printf("%d of %d bounds met%s\n", checked_ - missed_, checked_, missed_ ? ": MISSED" : "");
        return missed_ ? 1 : 0;
    }

private:
    bool check(const std::string& what, double figure, bool met, const char* relation, double bound, const std::string& unit) {
        const std::string suffix = unit.empty() ? "" : " " + unit;
        std::printf("bound: %s = %s%s, %s %s%s: %s\n", what.c_str(), number(figure).c_str(), suffix.c_str(), relation,
                    number(bound).c_str(), suffix.c_str(), met ? "met" : "MISSED");
        ++checked_;
        if (!met) ++missed_;
        return met;
    }

    // A count as it is; any other figure with four significant digits, or two
    // decimals from 100 on.
    static std::string number(double value) {
        char text[32];
        if (value == std::floor(value) && std::fabs(value) < 1e15)
            std::snprintf(text, sizeof text, "%.0f", value);
        else if (std::fabs(value) >= 100)
            std::snprintf(text, sizeof text, "%.2f", value);
        else
            std::snprintf(text, sizeof text, "%.4g", value);
        return text;
    }

    int checked_ = 0;
    int missed_ = 0;
};

}  // namespace czlib::bench
