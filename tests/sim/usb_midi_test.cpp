#include "sim/usb_midi.h"

#include <gtest/gtest.h>

#include <vector>

namespace czlib {
namespace {

using Bytes = std::vector<std::uint8_t>;

// How many bytes left the interface as each byte of `stream` reached it;
// what left is appended to `out`.
std::vector<std::size_t> released_after_each(const Bytes& stream, Bytes& out) {
    UsbMidiPacker packer;
    std::vector<std::size_t> counts;
    for (std::uint8_t byte : stream) {
        std::size_t before = out.size();
        packer.take(byte, out);
        counts.push_back(out.size() - before);
    }
    return counts;
}

TEST(UsbMidiPacker, HoldsThePartOfAnExclusiveGroupUntilItsThirdByteOrF7) {
    struct Case {
        const char* what;
        Bytes stream;
        std::vector<std::size_t> released;
    };
    const Case cases[] = {
        // A seven-byte request: the last byte waits for two more.
        {"request alone", {0xF0, 0x44, 0x00, 0x00, 0x70, 0x11, 0x05}, {0, 0, 3, 0, 0, 3, 0}},
        {"request and go-ahead", {0xF0, 0x44, 0x00, 0x00, 0x70, 0x11, 0x05, 0x70, 0x31}, {0, 0, 3, 0, 0, 3, 0, 0, 3}},
        {"closed by F7", {0xF0, 0x44, 0x00, 0x00, 0x70, 0x11, 0x05, 0xF7}, {0, 0, 3, 0, 0, 3, 0, 2}},
        {"real time passes at once", {0xF0, 0x44, 0xF8, 0x00, 0xFE}, {0, 0, 1, 3, 1}},
        {"channel messages whole, running status", {0x90, 0x40, 0x7F, 0x41, 0x00, 0xC0, 0x05}, {0, 0, 3, 0, 2, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes out;
        EXPECT_EQ(released_after_each(c.stream, out), c.released);
        // Whatever has left, it left in the order it came, real-time bytes aside.
        Bytes without_real_time;
        for (std::uint8_t byte : out)
            if (byte < 0xF8) without_real_time.push_back(byte);
        Bytes stream_without_real_time;
        for (std::uint8_t byte : c.stream)
            if (byte < 0xF8) stream_without_real_time.push_back(byte);
        EXPECT_TRUE(std::equal(without_real_time.begin(), without_real_time.end(), stream_without_real_time.begin()));
    }
}

}  // namespace
}  // namespace czlib
