#include "params/cz101_tone.h"

#include <gtest/gtest.h>

#include <algorithm>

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

TEST(Cz101Tone, ACz101ToneComesBackByteForByte) {
    for (int key_follow = 0; key_follow <= 9; ++key_follow) {
        const Cz101Tone original = cz101_tone(key_follow, 9 - key_follow, key_follow);
        const Tone cz1 = tone_from_cz101(original, blank_name);
        EXPECT_TRUE(std::equal(original.begin(), original.end(), cz1.begin())) << "kept as it is";
        EXPECT_EQ(cz101_from_tone(cz1), original) << "key follow " << key_follow;
    }
}

TEST(Cz101Tone, ACz1ToneLosesItsLevelsAndVelocitiesAndTakesTheCz101Companions) {
    Tone cz1{};
    for (std::size_t i = 0; i < tone_size; ++i) cz1[i] = static_cast<std::uint8_t>(0xA0 | (i % 8));  // every high nibble set
    struct KeyFollow {
        std::uint8_t byte18, byte75;
        std::uint8_t companion19, companion76;
    };
    for (const KeyFollow& k : {KeyFollow{0x03, 0x09, 0x39, 0xFF}, KeyFollow{0x00, 0x08, 0x00, 0x92},
                               KeyFollow{0x0C, 0x01, 0xAB, 0x1F}}) {  // 12: no row, the companion stays
        cz1[18] = k.byte18;
        cz1[75] = k.byte75;
        cz1[19] = cz1[76] = 0xAB;
        const Cz101Tone cz101 = cz101_from_tone(cz1);
        for (std::size_t i = 0; i < cz101.size(); ++i) {
            const bool cleared =
                std::find(cz1_high_nibble_bytes.begin(), cz1_high_nibble_bytes.end(), i) != cz1_high_nibble_bytes.end();
            std::uint8_t expected = cleared ? cz1[i] & 0x0F : i == 19 ? k.companion19 : i == 76 ? k.companion76 : cz1[i];
            EXPECT_EQ(cz101[i], expected) << "byte " << i;
        }
    }
}

}  // namespace
}  // namespace czlib::cz
