// What a tone plays: the bytes the firmware reads, one reading of the end step.

#include "params/played.h"

#include <gtest/gtest.h>

#include "params/byte_map.h"
#include "params/tones.h"

namespace czlib {
namespace {

using testing::apply_edit;
using testing::initial_tone;

struct PlayedCase {
    const char* what;
    std::size_t at;
    std::uint8_t byte;
    bool plays_the_same;
};

// The initial tone with DCA 1 ending on step 4 and no step ending DCA 2, one
// byte changed.
TEST(Played, TheEndStepsLevelAndFallFlagAndTheStepsAfterItAreNotPlayed) {
    using namespace byte_map;
    Tone base = initial_tone();
    ASSERT_TRUE(apply_edit(base, "dca1.end=4").ok);
    base[end_byte(2, Module::dca)] = 0x0F;  // no step ends DCA 2
    const PlayedCase cases[] = {
        {"the end step's level", level_byte(1, Module::dca, 4), 0x4E, true},
        {"the end step's level 127", level_byte(1, Module::dca, 4), 0x7F, true},
        {"a sustain bit on the end step", level_byte(1, Module::dca, 4), 0x80, true},
        {"the end step's fall flag", rate_byte(1, Module::dca, 4), 0xBC, true},
        {"a rate after the end step", rate_byte(1, Module::dca, 6), 0x33, true},
        {"a level after the end step", level_byte(1, Module::dca, 7), 0x50, true},
        {"modulation while one line sounds", wave_low_byte(1), 0x20, true},
        {"the end step's rate", rate_byte(1, Module::dca, 4), 0x30, false},
        {"a level before the end step", level_byte(1, Module::dca, 3), 0x4E, false},
        {"a fall flag before the end step", rate_byte(1, Module::dca, 3), 0xBC, false},
        {"the end byte", end_byte(1, Module::dca), 0x02, false},
        {"the level of step 8 where no step ends the envelope", level_byte(2, Module::dca, 8), 0x4E, false},
    };
    for (const PlayedCase& c : cases) {
        SCOPED_TRACE(c.what);
        Tone changed = base;
        changed[c.at] = c.byte;
        EXPECT_EQ(played_bytes(changed) == played_bytes(base), c.plays_the_same);
    }
}

// Every reader of the end step asks played.h: the items, the screen and the
// played bytes alike read bits 0-3 of the end byte, the velocity aside.
TEST(Played, TheEndStepIsBitsZeroToThreeOfTheEndBytePlusOne) {
    Tone tone = initial_tone();
    for (auto [byte, step] : {std::pair{0x00, 1}, std::pair{0x07, 8}, std::pair{0xF3, 4}, std::pair{0x0F, 16}}) {
        tone[byte_map::end_byte(2, Module::dcw)] = static_cast<std::uint8_t>(byte);
        EXPECT_EQ(end_step(tone, 2, Module::dcw), step) << byte;
    }
}

// An end step's level reads as the analysis screen shows it (0, or 99 for
// a byte of 127), said to be not played where it holds a level.
TEST(Played, AnEndStepsLevelReadsAsNotPlayedWhereItHoldsOne) {
    Tone tone = initial_tone();
    const Item& level = *find_item("dca1.level8");
    for (auto [byte, text] : {std::pair<std::uint8_t, const char*>{0x00, "0"}, {0x4E, "0 (holds 50, not played)"},
                              {0x7F, "99 (holds 99, not played)"}, {0x18, "0 (holds -4, not played)"}}) {
        tone[byte_map::level_byte(1, Module::dca, 8)] = byte;
        EXPECT_EQ(format_reading(level, decode(tone, level)), text) << int(byte);
    }
    ASSERT_TRUE(apply_edit(tone, "dca1.level8=0").ok);
    EXPECT_EQ(tone[byte_map::level_byte(1, Module::dca, 8)], 0x00) << "0 is what the panel writes there";
}

}  // namespace
}  // namespace czlib
