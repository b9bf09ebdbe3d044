// The simulated CZ-1's own tones hold only what the instrument's panel can
// set, so that every screen showing one looks as it would with a real tone.

#include <gtest/gtest.h>

#include <set>

#include "sim/sim_cz1.h"

namespace czlib {
namespace {

// The low byte comes first: the bytes 0x00 and 0x03 give 0x0300.
int word(const Tone& tone, std::size_t at) { return tone[at] | tone[at + 1] << 8; }

// The companion rule, written from the published tables' first rows and steps.
int curve(int x) { return x < 16 ? x : (16 + x % 16) * (1 << (x / 16 - 1)) + (1 << (x / 16 - 1)) - 1; }

// The first byte holds the first wave in bits 7-5, the second in bits 4-2 and its switch in bit 1.
// The window code has three bits split over both bytes: bit 0 of the first byte is its top bit,
// bits 7-6 of the next are the lower two.
void expect_waveforms(const Tone& tone, std::size_t at, bool modulation_allowed) {
    int first = tone[at] >> 5, second = tone[at] >> 2 & 7, second_on = tone[at] >> 1 & 1;
    int window = tone[at + 1] >> 6 | (tone[at] & 1) << 2;
    const std::set<int> panel_codes = {0, 1, 2, 4, 5, 6};
    EXPECT_TRUE(panel_codes.count(first)) << first;
    EXPECT_TRUE(second_on ? panel_codes.count(second) == 1 : second == 0) << second;
    EXPECT_LE(window, 3);
    EXPECT_FALSE(first == 6 && second_on && second == 6) << "at most one resonance wave";
    // A window belongs to wave code 6 only, so it must be set exactly when one of the waves in use
    // has that code.
    EXPECT_EQ(window != 0, first == 6 || (second_on && second == 6));
    int modulation = tone[at + 1] & 0x38;
    EXPECT_TRUE(modulation == 0 || (modulation_allowed && (modulation == 0x18 || modulation == 0x20))) << modulation;
    EXPECT_EQ(tone[at + 1] & 0x07, 0);
}

// The low three bits of end_byte hold the end step less one, giving 1 to 8 steps. Pairs of rate
// and level follow, so an envelope takes 17 bytes.
void expect_envelope(const Tone& tone, std::size_t end_byte, int highest_rate, int lowest_level, int highest_level) {
    int end = (tone[end_byte] & 0x07) + 1;
    EXPECT_EQ(tone[end_byte] & 0x08, 0);
    int sustains = 0, previous = 0;
    // The end step is left out of the loop; of its pair only the sustain flag is checked, below.
    for (int step = 0; step < end - 1; ++step) {
        int rate = tone[end_byte + 1 + 2 * step], level = tone[end_byte + 2 + 2 * step];
        EXPECT_LE(rate & 0x7F, highest_rate);
        EXPECT_TRUE((level & 0x7F) == 0 || (level & 0x7F) >= lowest_level) << level;
        EXPECT_LE(level & 0x7F, highest_level);
        EXPECT_EQ((rate & 0x80) != 0, step > 0 && (level & 0x7F) < previous) << "the fall flag follows the levels";
        sustains += level >> 7;
        previous = level & 0x7F;
    }
    EXPECT_LE(sustains, 1);
    EXPECT_EQ(tone[end_byte + 2 * end] & 0x80, 0) << "no sustain on the end step";
}

TEST(GeneratedTone, HoldsOnlyWhatThePanelSets) {
    const std::set<int> vibrato_waves = {0x08, 0x04, 0x20, 0x02};
    for (int location = 0; location < memory_locations; ++location) {
        SCOPED_TRACE(location);
        const Tone tone = SimCz1::generated_tone(location);
        EXPECT_EQ(tone[0] & 0xF0, 0);
        EXPECT_NE(tone[0] & 0x0C, 0x0C) << "octave code 11 only by system exclusive";
        EXPECT_LE(tone[1], 1);
        int code = tone[2] / 4;
        EXPECT_EQ(tone[2] % 4, 0);
        EXPECT_TRUE(code != 16 && code != 32 && code != 48 && code <= 63) << code;
        EXPECT_LE(tone[3], 47);
        EXPECT_TRUE(vibrato_waves.count(tone[4]));
        for (std::size_t value : {5u, 8u, 11u}) EXPECT_LE(tone[value], 99);
        EXPECT_EQ(word(tone, 6), curve(tone[5]));
        // The depth is shifted by one before the curve: 0 gives 32 * curve(1) = 32.
        EXPECT_EQ(word(tone, 9), 32 * curve(tone[8] + 1));
        // The value 99 is an exception to the curve: curve(100) would be 671, but 0x0300 is 768.
        EXPECT_EQ(word(tone, 12), tone[11] == 99 ? 0x0300 : curve(tone[11] + 1));
        bool two_lines = (tone[0] & 0x03) >= 2;
        expect_waveforms(tone, 14, two_lines);
        expect_waveforms(tone, 71, false);
        // The second half of the tone repeats the layout of the first 57 bytes later: 16 and 73,
        // 20 and 77, 37 and 94.
        for (std::size_t follow : {16u, 73u}) {
            EXPECT_LE(tone[follow] & 0x0F, 9);
            EXPECT_LE(tone[follow + 2], 9);
        }
        for (std::size_t end : {20u, 77u}) expect_envelope(tone, end, 119, 29, 127);  // DCA
        for (std::size_t end : {37u, 94u}) expect_envelope(tone, end, 127, 0, 127);   // DCW
        for (std::size_t end : {54u, 111u}) expect_envelope(tone, end, 127, 0, 103);  // DCO
    }
}

}  // namespace
}  // namespace czlib
