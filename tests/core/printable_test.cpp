// The one rule of what a line of text carries as it is, at its edges.

#include "core/printable.h"

#include <gtest/gtest.h>

namespace czlib {
namespace {

TEST(Printable, IsPrintableAsciiFromTheSpaceToTheTildeAndControlIsC0AndDel) {
    struct Case {
        int code;
        bool printable, control;
    };
    const Case cases[] = {
        {-1, false, false},  // a negative char: a byte from 0x80
        {0x00, false, true}, {0x1B, false, true}, {0x1F, false, true},  {' ', true, false},
        {'A', true, false},  {'~', true, false},  {0x7F, false, true},  {0x80, false, false},
        {0x9B, false, false}, {0xFF, false, false}, {0x100, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_printable(c.code), c.printable) << c.code;
        EXPECT_EQ(is_control(c.code), c.control) << c.code;
    }
}

}  // namespace
}  // namespace czlib
