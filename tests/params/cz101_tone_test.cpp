#include "params/cz101_tone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "params/tables.h"

namespace czlib::cz {
namespace {

const std::array<std::uint8_t, name_length> blank_name = [] {
    std::array<std::uint8_t, name_length> name{};
    name.fill(' ');
    return name;
}();

// The bytes whose high nibble only the CZ-1 uses, from the byte map: the
// end bytes of the six envelopes (velocities) and the two line levels.
constexpr std::array<std::size_t, 8> cz1_high_nibble_bytes{20, 37, 54, 77, 94, 111, 16, 73};

// A tone as a CZ-101 stores it: DCW key follows `dcw1` and `dcw2` with that
// family's companions, no level or velocity nibbles, the rest recognisable.
Cz101Tone cz101_tone(int dcw1, int dcw2, int seed) {
    Cz101Tone tone{};
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<std::uint8_t>(seed * 13 + i * 5);
    for (std::size_t byte : cz1_high_nibble_bytes) tone[byte] &= 0x0F;
    tone[18] = static_cast<std::uint8_t>(dcw1);
    tone[19] = cz101_dcw_key_follow_row[static_cast<std::size_t>(dcw1)];
    tone[75] = static_cast<std::uint8_t>(dcw2);
    tone[76] = cz101_dcw_key_follow_row[static_cast<std::size_t>(dcw2)];
    return tone;
}

// The companions of the DCW key-follow row that CZ-1 era instruments write (key follow 1-8).
constexpr std::array<std::uint8_t, 8> second_companion_row{0x19, 0x33, 0x4E, 0x6A, 0x86, 0xA3, 0xC1, 0xDF};

TEST(Cz101Tone, ACz101ToneComesBackByteForByteWhicheverCompanionRowAndNibblesItHolds) {
    for (int key_follow = 0; key_follow <= 9; ++key_follow) {
        Cz101Tone original = cz101_tone(key_follow, 9 - key_follow, key_follow);
        if (key_follow >= 1 && key_follow <= 8) {
            original[19] = second_companion_row[static_cast<std::size_t>(key_follow - 1)];
            original[76] = second_companion_row[static_cast<std::size_t>(8 - key_follow)];
        }
        if (key_follow % 2) original[73] = original[77] = 0xFF, original[111] = 0xF7;
        const Tone cz1 = tone_from_cz101(original, blank_name);
        EXPECT_TRUE(std::equal(original.begin(), original.end(), cz1.begin())) << "kept as it is";
        EXPECT_EQ(cz101_from_tone(cz1), original) << "key follow " << key_follow;
    }
}

TEST(Cz101Tone, TheConversionClearsExactlyTheCz1OnlyHighNibblesAndKeepsTheCompanions) {
    struct Case {
        std::vector<std::pair<std::size_t, std::uint8_t>> bytes;  // set on a tone of low nibbles only
        std::vector<std::size_t> found;
    };
    const Case cases[] = {
        {{}, {}},
        {{{73, 0xFF}, {77, 0xFF}, {111, 0xF7}, {19, 0xDF}, {76, 0x4E}}, {73, 77, 111}},
        {{{16, 0x10}, {20, 0x80}, {37, 0x23}, {54, 0xF0}, {94, 0x17}, {18, 0x35}}, {16, 20, 37, 54, 94}},
    };
    for (const Case& c : cases) {
        Tone cz1{};
        for (std::size_t i = 0; i < tone_size; ++i) cz1[i] = static_cast<std::uint8_t>(i % 16);
        for (auto [byte, value] : c.bytes) cz1[byte] = value;
        EXPECT_EQ(cz1_only_nibbles_set(cz1), c.found);
        const Cz101Tone cz101 = cz101_converted(cz1);
        for (std::size_t i = 0; i < cz101.size(); ++i) {
            const bool cleared =
                std::find(cz1_high_nibble_bytes.begin(), cz1_high_nibble_bytes.end(), i) != cz1_high_nibble_bytes.end();
            EXPECT_EQ(cz101[i], cleared ? cz1[i] & 0x0F : cz1[i]) << "byte " << i;
        }
        EXPECT_TRUE(cz1_only_nibbles_set(cz101).empty());
    }
}

}  // namespace
}  // namespace czlib::cz
