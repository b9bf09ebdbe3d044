#include "core/wire.h"

#include <gtest/gtest.h>

namespace czlib {
namespace {

TEST(NibblePair, DecodesLowNibbleFirstInEightBits) {
    struct Case {
        std::uint8_t low, high;
        std::uint8_t byte;
    };
    const Case cases[] = {
        {0x01, 0x04, 0x41}, {0x00, 0x05, 0x50}, {0x0F, 0x0F, 0xFF}, {0x00, 0x00, 0x00},
        {0x1F, 0x01, 0x2F},  // a value past a nibble carries into the high half
        {0x00, 0x10, 0x00},  // the shifted high value is kept to 8 bits
        {0xFF, 0xFF, 0xEF},  // what a cut exchange (-1, -1) would have made of a byte
    };
    for (const Case& c : cases) EXPECT_EQ(cz::decode_nibble_pair(c.low, c.high), c.byte) << int{c.low} << "," << int{c.high};
}

}  // namespace
}  // namespace czlib
