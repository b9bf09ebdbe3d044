#include "analysis/envelope.h"

#include <gtest/gtest.h>

#include "analysis/tone_records.h"
#include "support/screen_console.h"

namespace czlib {
namespace {

using testing::make_tone;

// The end byte of each line-1 envelope, from the byte map; the eight
// (rate, level) pairs follow it.
std::size_t end_byte_of(Module module) {
    // One end byte and eight pairs take 17 bytes, which is why the offsets run 20, 37, 54. The
    // return after the switch serves dco and also gives a value on the path past the listed cases.
    switch (module) {
    case Module::dca: return 20;
    case Module::dcw: return 37;
    case Module::dco: break;
    }
    return 54;
}
// The low four bits name the end step, counted from 0. 15 lies past step 7, so no row gets END and
// no level is replaced by the end step's 00.
constexpr std::uint8_t no_end_step = 0x0F;

// `step` runs from 0 to 7; a larger one would write into the bytes of the next envelope.
struct StepCase {
    const char* what;
    Module kind;
    int step;
    std::uint8_t rate;
    std::uint8_t level;
    std::uint8_t end;  // the byte before the envelope
    const char* shown;  // the step's row, drawn from column 1
};

constexpr auto amp = Module::dca;
constexpr auto wave = Module::dcw;
constexpr auto pitch = Module::dco;

// The expected rates fit a division cut toward zero, plus one. Amplitude 60: 60*99/119 is 49.9,
// cut to 49, shown 50. Wave counts from 8: rate 1 gives -7*99/119 = -5.8, cut to -5, shown -4,
// while rate 7 gives 0 and shows 01. The ends stand apart: 0 shows 00 and 127 shows 99. Amplitude
// levels lose 28, except 0; pitch levels from 64 lose 4, except 127, which shows 99.
const StepCase step_cases[] = {
    {"amplitude rate 119 is the top of the scale", amp, 0, 119, 28, no_end_step, "99 00"},
    {"amplitude rate 60", amp, 0, 60, 28, no_end_step, "50 00"},
    {"amplitude rate 127", amp, 0, 127, 28, no_end_step, "99 00"},
    {"amplitude rate 0", amp, 0, 0, 28, no_end_step, "00 00"},
    {"amplitude rate 1", amp, 0, 1, 28, no_end_step, "01 00"},
    {"amplitude rate 120 is not clamped", amp, 0, 120, 28, no_end_step, "100 00"},
    {"amplitude rate 126 is not clamped", amp, 0, 126, 28, no_end_step, "105 00"},
    {"amplitude level 127", amp, 0, 0, 127, no_end_step, "00 99"},
    {"amplitude level 56", amp, 0, 0, 56, no_end_step, "00 28"},
    {"amplitude level 38 just reaches two digits", amp, 0, 0, 38, no_end_step, "00 10"},
    {"amplitude level 1 reads below zero", amp, 0, 0, 1, no_end_step, "00 -27"},
    {"amplitude level 27 reads below zero", amp, 0, 0, 27, no_end_step, "00 -1"},
    {"amplitude level 0", amp, 0, 0, 0, no_end_step, "00 00"},
    {"wave rate 8 is the bottom of the scale", wave, 0, 8, 0, no_end_step, "00 00"},
    {"wave rate 1 reads below zero", wave, 0, 1, 0, no_end_step, "-4 00"},
    {"wave rate 5 reads below zero", wave, 0, 5, 0, no_end_step, "-1 00"},
    {"wave rate 6 rounds toward zero", wave, 0, 6, 0, no_end_step, "00 00"},
    {"wave rate 7", wave, 0, 7, 0, no_end_step, "01 00"},
    {"wave rate 0", wave, 0, 0, 0, no_end_step, "00 00"},
    {"wave rate 119", wave, 0, 119, 0, no_end_step, "93 00"},
    {"wave rate 127", wave, 0, 127, 0, no_end_step, "99 00"},
    {"wave level 64", wave, 0, 0, 64, no_end_step, "00 50"},
    {"wave level 1", wave, 0, 0, 1, no_end_step, "00 01"},
    {"wave level 126", wave, 0, 0, 126, no_end_step, "00 99"},
    {"wave level 127", wave, 0, 0, 127, no_end_step, "00 99"},
    {"pitch rate 127", pitch, 0, 127, 0, no_end_step, "99 00"},
    {"pitch rate 126", pitch, 0, 126, 0, no_end_step, "99 00"},
    {"pitch rate 64", pitch, 0, 64, 0, no_end_step, "50 00"},
    {"pitch rate 1", pitch, 0, 1, 0, no_end_step, "01 00"},
    {"pitch level 63 stays", pitch, 0, 0, 63, no_end_step, "00 63"},
    {"pitch level 64 loses 4", pitch, 0, 0, 64, no_end_step, "00 60"},
    {"pitch level 70", pitch, 0, 0, 70, no_end_step, "00 66"},
    {"pitch level 104 is not clamped", pitch, 0, 0, 104, no_end_step, "00 100"},
    {"pitch level 126 is not clamped", pitch, 0, 0, 126, no_end_step, "00 122"},
    {"pitch level 127", pitch, 0, 0, 127, no_end_step, "00 99"},
    {"bit 7 of a rate is dropped", amp, 0, 0x80 | 60, 28, no_end_step, "50 00"},
    {"a rate of 0x80 is rate 0", wave, 0, 0x80, 0, no_end_step, "00 00"},
    {"bit 7 of a level marks a sustain step", pitch, 2, 0, 0xBF, no_end_step, "00 63 SUS"},
    {"a sustain step of level 0", amp, 3, 0, 0x80, no_end_step, "00 00 SUS"},
    {"the end step shows level 0", pitch, 4, 64, 70, 4, "50 00 END"},
    {"the end step keeps level 127", amp, 5, 0, 127, 5, "00 99 END"},
    {"sustain and end on one step", wave, 7, 0x90, 0xC0, 7, "07 00 SUSEND"},
    {"only bits 0-3 of the end byte count", amp, 1, 60, 56, 0xF1, "50 00 END"},
    {"end step 9 marks nothing", pitch, 0, 0, 70, 9, "00 66"},
};

TEST(Envelope, ConvertsEachStepAsTheInstrumentsPanelShowsIt) {
    for (const auto& c : step_cases) {
        SCOPED_TRACE(c.what);
        const std::size_t end_byte = end_byte_of(c.kind);
        // The end byte goes in before the pair, and the other steps stay zero, so only the row of
        // step `c.step` is of interest.
        Tone tone = make_tone("", {{end_byte, c.end}});
        tone[end_byte + 1 + 2 * c.step] = c.rate;
        tone[end_byte + 2 + 2 * c.step] = c.level;
        ScreenConsole console;
        show_envelope(console, tone, 1, c.kind, 1);
        EXPECT_EQ(console.row(envelope_first_row + c.step), c.shown);
    }
}

// Column 15 puts 14 spaces before the text. An end byte of 0 names step 0, hence END on row 14
// alone. Rows 13 and 22 show that nothing is drawn outside the eight rows.
TEST(Envelope, ZeroBytesShowZerosAndTheEndOnTheFirstStepForEveryKind) {
    for (auto kind : {amp, wave, pitch}) {
        SCOPED_TRACE(static_cast<int>(kind));
        ScreenConsole console;
        show_envelope(console, Tone{}, 1, kind, 15);
        EXPECT_EQ(console.row(14), "              00 00 END");
        for (int row = 15; row <= 21; ++row) EXPECT_EQ(console.row(row), "              00 00") << row;
        for (int row : {13, 22}) EXPECT_EQ(console.row(row), "") << row;
    }
}

// 8 is the first value past the last step and 15 the largest four bits hold. The whole text is
// searched, so a mark on a wrong row fails too.
TEST(Envelope, AnEndStepPastTheEighthMarksNoStep) {
    for (std::uint8_t end : {8, 9, 15}) {
        ScreenConsole console;
        show_envelope(console, make_tone("", {{end_byte_of(pitch), end}}), 1, pitch, 1);
        EXPECT_EQ(console.text().find("END"), std::string::npos) << int(end);
    }
}

TEST(Envelope, EveryStepWithBitSevenOfItsLevelIsMarked) {
    const std::size_t first = end_byte_of(amp) + 1;
    Tone tone = make_tone("", {{first - 1, no_end_step}});
    // Level 40 less 28 shows as 12; bit 7 adds the mark without changing the number.
    for (int step : {0, 3, 6}) tone[first + 2 * step + 1] = 0x80 | 40;
    ScreenConsole console;
    show_envelope(console, tone, 1, amp, 1);
    for (int step = 0; step < 8; ++step) {
        bool marked = step == 0 || step == 3 || step == 6;
        EXPECT_EQ(console.row(14 + step), marked ? "00 12 SUS" : "00 00") << step;
    }
}

// The last column has the 10 columns up to 80; the others 14. A step keeps
// its values as they are and its marks as long as they fit; only what would
// overflow is fitted: SUS and END together as "S/E", SUS alone as "S".
TEST(Envelope, EveryStepFitsItsColumnAndOnlyWhatOverflowedIsFitted) {
    struct FitCase {
        const char* what;
        int column;
        std::uint8_t rate, level;
        std::uint8_t end;  // the byte before the envelope; the step is the first
        const char* shown;  // from the column on
    };
    // Column 71 leaves 10 cells. "100 99 SUS" is exactly 10 and stays, "105 -27 SUS" would be 11
    // and becomes "105 -27 S", and "50 00 SUSEND" would be 12 and becomes "50 00 S/E". With end
    // byte 0 the step is also the end step, so level byte 0xB8 shows 00 rather than 28, while 0xFF
    // keeps its 99.
    const FitCase cases[] = {
        {"sustain and end, two digits, fit an inner column", 57, 60, 0xB8, 0, "50 00 SUSEND"},
        {"sustain and end in the last column share S/E", 71, 60, 0xB8, 0, "50 00 S/E"},
        {"a rate of 100 with sustain and end in the last column", 71, 120, 0xFF, 0, "100 99 S/E"},
        {"a rate of 105 with sustain and end in an inner column", 43, 126, 0x98, 0, "105 00 SUSEND"},
        {"a rate of 100, a level byte of 0x18 (-4) and sustain fit the last column", 71, 120, 0x98, no_end_step, "100 -4 SUS"},
        {"the same in an inner column", 43, 120, 0x98, no_end_step, "100 -4 SUS"},
        {"a rate of 105, a level of -27 and sustain", 71, 126, 0x81, no_end_step, "105 -27 S"},
        {"a rate of 105 and the end", 71, 126, 0x01, 0, "105 00 END"},
        {"a rate of 100 and a level of 99 with sustain just fit", 71, 120, 0xFF, no_end_step, "100 99 SUS"},
        {"a rate of 105 and a level of -27 alone", 71, 126, 0x01, no_end_step, "105 -27"},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t first = end_byte_of(amp) + 1;
        Tone tone = make_tone("", {{first - 1, c.end}}, {{first, {{c.rate, c.level}}}});
        ScreenConsole console;
        show_envelope(console, tone, 1, amp, c.column);
        EXPECT_EQ(console.row(14), std::string(static_cast<std::size_t>(c.column - 1), ' ') + c.shown);
        // The next row must hold only its own zeros: a step that ran past column 80 could
        // otherwise spill onto it.
        EXPECT_EQ(console.row(15), std::string(static_cast<std::size_t>(c.column - 1), ' ') + "00 00");
    }
}

}  // namespace
}  // namespace czlib
