/*
 * Checks the full screen that show_tone draws from a tone record. Several tests build a record
 * with make_tone, draw it through the helper drawn and compare all 25 rows with a picture written
 * in the test. The others cut single items out of their rows, look at raw screen cells, count the
 * keys taken, or draw random records and check only what must hold for any bytes. A key has to be
 * typed before show_tone is called, since it waits for one after drawing, and each drawing gets a
 * console of its own so that nothing carries over.
 */
#include "analysis/tone_screen.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "analysis/tone_records.h"
#include "support/screen_console.h"
#include "support/screen_fit.h"

namespace czlib {
namespace {

using testing::make_tone;

// The screen show_tone leaves, after the one key it waits for.
std::string drawn(const Tone& tone) {
    // The check on keys_left shows that the typed key was really taken, so a screen that returned
    // without waiting fails here as well. It has to be an EXPECT: an ASSERT leaves the function
    // with a plain return, which does not compile where a string is returned.
    ScreenConsole console;
    console.type("x");
    show_tone(console, tone);
    EXPECT_EQ(console.keys_left(), 0u);
    return console.text();
}

// A golden screen as written in a test: 25 rows after an opening line end.
std::string golden(const char* rows) { return std::string(rows + 1); }

// A record of zeros does not give a screen of zeros. The DCA level shown is 15 less the high
// nibble of its byte, so 0 reads 15; waveform code 0 reads First=1; and vibrato code 0 is none of
// the four known waves, so nothing follows "Wave=". Each end byte names step 0, which puts END on
// the first row of all six envelopes.
TEST(ToneScreen, ARecordOfZeroBytes) {
    // golden drops the first character without looking at it, so the literal must open with a line
    // end right after the parenthesis. Blank rows count: text on any of them breaks the
    // comparison.
    EXPECT_EQ(drawn(Tone{}), golden(R"(
Tone Name:

Line Select: 1        Octave: +0      Modulation: No Modulation
Detune: (+) Octave=0 Note=0 Fine=0    Vibrato: Wave= Delay=0 Rate=0 Depth=0

DCO 1 Waveform: First=1 Second=0      DCO 2 Waveform: First=1 Second=0
DCW 1 Key Follow: 0                   DCW 2 Key Follow: 0
DCA 1 Key Follow: 0                   DCA 2 Key Follow: 0
DCA 1 Level: 15                       DCA 2 Level: 15
Velocity 1: Amp=0 Wave=0 Pitch=0      Velocity 2: Amp=0 Wave=0 Pitch=0

DCO 1 Env:    DCW 1 Env:    DCA 1 Env:    DCO 2 Env:    DCW 2 Env:    DCA 2 Env:

00 00 END     00 00 END     00 00 END     00 00 END     00 00 END     00 00 END
00 00         00 00         00 00         00 00         00 00         00 00
00 00         00 00         00 00         00 00         00 00         00 00
00 00         00 00         00 00         00 00         00 00         00 00
00 00         00 00         00 00         00 00         00 00         00 00
00 00         00 00         00 00         00 00         00 00         00 00
00 00         00 00         00 00         00 00         00 00         00 00
00 00         00 00         00 00         00 00         00 00         00 00



Press any key to go on.
)"));
}

// Every envelope kind at the ends of its scales, a sustain and an end on one
// step, an end step that marks nothing, and the bytes never shown set to
// 0xFF to prove they are left out.
TEST(ToneScreen, ACraftedRecordReachingTheEnvelopeBranches) {
    // Each envelope's end byte carries two items: the high nibble is a velocity, the low one the
    // end step. Byte 20 is 0x29, giving Amp=2 and end step 9, which marks nothing; byte 54 is
    // 0x73, giving Pitch=7 and END on step 3, the fourth row. Byte 16 is 0xF9: key follow 9 and
    // level 15 - 15 = 0.
    Tone tone = make_tone("Brass Ensemble 1",
                          {{0, 0x0B}, {1, 5}, {2, 0xFF}, {3, 25}, {4, 0x20}, {5, 12}, {8, 34}, {11, 56},
                           {14, 0xC6}, {15, 0xA0}, {16, 0xF9}, {18, 0x37}, {20, 0x29}, {37, 0x57},
                           {54, 0x73}, {71, 0x6E}, {72, 0x00}, {73, 0x3C}, {75, 0x05}, {77, 0xA2},
                           {94, 0xF8}, {111, 0x10},
                           {6, 0xFF}, {7, 0xFF}, {9, 0xFF}, {10, 0xFF}, {12, 0xFF}, {13, 0xFF},
                           {17, 0xFF}, {19, 0xFF}, {74, 0xFF}, {76, 0xFF}},
                          {{21, {{119, 127}, {120, 56}, {60, 1}, {126, 27}, {0, 0}, {127, 28}, {1, 0xFF}, {12, 100}}},
                           {38, {{8, 127}, {1, 64}, {5, 0}, {127, 1}, {6, 126}, {7, 0x80}, {0, 0}, {0x90, 0xC0}}},
                           {55, {{127, 127}, {0x80, 104}, {50, 0xBF}, {10, 70}, {1, 64}, {126, 126}, {0, 1}, {64, 63}}},
                           {78, {{119, 56}}},
                           {95, {{119, 127}}},
                           {112, {{20, 127}}}});
    // Two steps of the DCO 1 column show the marks at work. Level byte 0xBF is level 63 with bit 7
    // set, so it reads "63 SUS"; the step after it is the end step, so its level 70 reads 00. In
    // DCW 1 the last rate byte 0x90 loses bit 7 and becomes 16: (16-8)*99/119 is 6.7, cut to 6,
    // plus 1 gives 07.
    EXPECT_EQ(drawn(tone), golden(R"(
Tone Name: Brass Ensemble 1

Line Select: 1+2'     Octave: -1      Modulation: Ring Modulation
Detune: (-) Octave=2 Note=1 Fine=60   Vibrato: Wave=3 Delay=12 Rate=34 Depth=56

DCO 1 Waveform: First=7 Second=2      DCO 2 Waveform: First= Second=
DCW 1 Key Follow: 7                   DCW 2 Key Follow: 5
DCA 1 Key Follow: 9                   DCA 2 Key Follow: 12
DCA 1 Level: 0                        DCA 2 Level: 12
Velocity 1: Amp=2 Wave=5 Pitch=7      Velocity 2: Amp=10 Wave=15 Pitch=1

DCO 1 Env:    DCW 1 Env:    DCA 1 Env:    DCO 2 Env:    DCW 2 Env:    DCA 2 Env:

99 99         00 99         99 99         16 99 END     93 99         99 28
00 100        -4 50         100 28        00 00         00 00         00 00
39 63 SUS     -1 00         50 -27        00 00         00 00         00 00 END
08 00 END     99 01         105 -1        00 00         00 00         00 00
01 60         00 99         00 00         00 00         00 00         00 00
99 122        01 00 SUS     99 00         00 00         00 00         00 00
00 01         00 00         01 99 SUS     00 00         00 00         00 00
50 63         07 00 SUSEND  10 72         00 00         00 00         00 00



Press any key to go on.
)"));
}

// A vibrato line of three-digit values and DCA 2 steps marked both SUS and
// END or showing three-digit and negative values would pass column 80: each
// stays within its columns, the values as they are.
TEST(ToneScreen, RowsThatWouldPassColumn80FitTheirColumns) {
    // With full labels the vibrato item would take 44 characters from column 39 and end in column
    // 82. Shortening Delay to Del and Depth to Dep saves four, so it ends in column 78 with its
    // values whole. The last DCA 2 step, bytes 126 and 0x81, would need 11 cells where 10 are
    // left, hence the single S.
    EXPECT_EQ(drawn(testing::tone_running_past_column_80()), golden(R"(
Tone Name: Synth-Bass 02

Line Select: 2        Octave: +1      Modulation: Noise Modulation
Detune: (+) Octave=21 Note=3 Fine=15  Vibrato: Wave=4 Del=255 Rate=255 Dep=255

DCO 1 Waveform: First=2 Second=1      DCO 2 Waveform: First=8 Second=8
DCW 1 Key Follow: 10                  DCW 2 Key Follow: 15
DCA 1 Key Follow: 15                  DCA 2 Key Follow: 0
DCA 1 Level: 15                       DCA 2 Level: 0
Velocity 1: Amp=1 Wave=2 Pitch=3      Velocity 2: Amp=3 Wave=0 Pitch=4

DCO 1 Env:    DCW 1 Env:    DCA 1 Env:    DCO 2 Env:    DCW 2 Env:    DCA 2 Env:

00 00         00 00         00 00 END     00 00         00 00 END     105 -1 SUS
00 00         00 00         00 00         00 00         00 00         100 99 S/E
00 00         00 00         00 00         00 00         00 00         50 -27
00 00         00 00         00 00         00 00         00 00         00 00
00 00         00 00         00 00         00 00 END     00 00         00 00
00 00         00 00         00 00         00 00         00 00         00 00
00 00         00 00         00 00         00 00         00 00         00 00
00 00 END     00 00         00 00         00 00         00 00         105 -27 S



Press any key to go on.
)"));
}

// SUS and END on one step of the last column, an amplitude rate of 100 and a
// DCA level byte of 0x18 (-4) there; a pitch level of 122 and a wave rate of
// 1 (-4) in inner columns, which they fit as they come.
TEST(ToneScreen, ThreeDigitValuesAndBothMarksKeepTheirNeighboursInPlace) {
    // Byte 77 puts the DCA 2 end on step 2, whose level byte 0x9C also has bit 7 set, so both
    // marks meet there and share S/E. Level byte 0x18 has bit 7 clear: 24 - 28 reads -4 with no
    // mark. The end bytes 111 and 94 name step 7, which keeps END away from the wide DCO 2 and DCW
    // 2 values under test.
    const Tone tone = make_tone("EDGES", {{77, 0x02}, {111, 0x07}, {94, 0x07}},
                                {{78, {{120, 0x18}, {0, 0x30}, {0x3C, 0x9C}}}, {112, {{0, 0x40}, {0, 126}}}, {95, {{1, 0x7F}}}});
    EXPECT_EQ(drawn(tone), golden(R"(
Tone Name: EDGES

Line Select: 1        Octave: +0      Modulation: No Modulation
Detune: (+) Octave=0 Note=0 Fine=0    Vibrato: Wave= Delay=0 Rate=0 Depth=0

DCO 1 Waveform: First=1 Second=0      DCO 2 Waveform: First=1 Second=0
DCW 1 Key Follow: 0                   DCW 2 Key Follow: 0
DCA 1 Key Follow: 0                   DCA 2 Key Follow: 0
DCA 1 Level: 15                       DCA 2 Level: 15
Velocity 1: Amp=0 Wave=0 Pitch=0      Velocity 2: Amp=0 Wave=0 Pitch=0

DCO 1 Env:    DCW 1 Env:    DCA 1 Env:    DCO 2 Env:    DCW 2 Env:    DCA 2 Env:

00 00 END     00 00 END     00 00 END     00 60         -4 99         100 -4
00 00         00 00         00 00         00 122        00 00         00 20
00 00         00 00         00 00         00 00         00 00         50 00 S/E
00 00         00 00         00 00         00 00         00 00         00 00
00 00         00 00         00 00         00 00         00 00         00 00
00 00         00 00         00 00         00 00         00 00         00 00
00 00         00 00         00 00         00 00         00 00         00 00
00 00         00 00         00 00         00 00 END     00 00 END     00 00



Press any key to go on.
)"));
}

// The one item of a row a case is about: its cells from `from` to `to`.
struct FieldCase {
    const char* what;
    // An initializer_list only points at its elements. The table below has static storage, so the
    // arrays behind its lists last as long as it does; a case assembled from a temporary list at
    // run time would be left pointing at nothing.
    std::initializer_list<testing::ByteAt> bytes;
    // Columns count from 1 and `to` is included. The ranges reach up to the next item or the
    // screen edge, so stray text in the gap after an item is caught too.
    int row, from, to;
    const char* shown;
};

// Fine shows the code divided by 4, less the code divided by 64, both cut: 63 gives 15 - 0 = 15,
// 64 gives 16 - 1 = 15, 255 gives 63 - 3 = 60. In a waveform byte the top three bits choose First,
// the next three Second, and bit 1 switches Second on: 0x46 is 010 001 1 0, so 3 and 2, while 0x1C
// has bit 1 clear and reads 0. Code 110 needs bits 6-7 of the next byte to tell 6, 7 and 8 apart;
// without them the value stays blank.
const FieldCase field_cases[] = {
    {"line select 1", {{0, 0x00}}, 3, 1, 22, "Line Select: 1"},
    {"line select 2", {{0, 0x01}}, 3, 1, 22, "Line Select: 2"},
    {"line select 1+1'", {{0, 0x02}}, 3, 1, 22, "Line Select: 1+1'"},
    {"line select 1+2'", {{0, 0xF3}}, 3, 1, 22, "Line Select: 1+2'"},
    {"octave +0", {{0, 0xF3}}, 3, 23, 38, "Octave: +0"},
    {"octave +1", {{0, 0x04}}, 3, 23, 38, "Octave: +1"},
    {"octave -1", {{0, 0x08}}, 3, 23, 38, "Octave: -1"},
    {"octave code 0x0C", {{0, 0x0C}}, 3, 23, 38, "Octave:"},
    {"no modulation", {{15, 0xC7}}, 3, 39, 80, "Modulation: No Modulation"},
    {"noise modulation", {{15, 0x18}}, 3, 39, 80, "Modulation: Noise Modulation"},
    {"ring modulation", {{15, 0x20}}, 3, 39, 80, "Modulation: Ring Modulation"},
    {"modulation code 0x08", {{15, 0x08}}, 3, 39, 80, "Modulation:"},
    {"modulation code 0x38", {{15, 0x38}}, 3, 39, 80, "Modulation:"},
    {"detune minus", {{1, 0x80}}, 4, 1, 38, "Detune: (-) Octave=0 Note=0 Fine=0"},
    {"detune octave and note", {{3, 25}}, 4, 1, 38, "Detune: (+) Octave=2 Note=1 Fine=0"},
    {"detune note 11", {{3, 11}}, 4, 1, 38, "Detune: (+) Octave=0 Note=11 Fine=0"},
    {"fine code 60", {{2, 60}}, 4, 1, 38, "Detune: (+) Octave=0 Note=0 Fine=15"},
    {"fine code 63", {{2, 63}}, 4, 1, 38, "Detune: (+) Octave=0 Note=0 Fine=15"},
    {"fine code 64 skips a value", {{2, 64}}, 4, 1, 38, "Detune: (+) Octave=0 Note=0 Fine=15"},
    {"fine code 68", {{2, 68}}, 4, 1, 38, "Detune: (+) Octave=0 Note=0 Fine=16"},
    {"fine code 124", {{2, 124}}, 4, 1, 38, "Detune: (+) Octave=0 Note=0 Fine=30"},
    {"fine code 128 skips a value", {{2, 128}}, 4, 1, 38, "Detune: (+) Octave=0 Note=0 Fine=30"},
    {"fine code 188", {{2, 188}}, 4, 1, 38, "Detune: (+) Octave=0 Note=0 Fine=45"},
    {"fine code 192 skips a value", {{2, 192}}, 4, 1, 38, "Detune: (+) Octave=0 Note=0 Fine=45"},
    {"fine code 255", {{2, 255}}, 4, 1, 38, "Detune: (+) Octave=0 Note=0 Fine=60"},
    {"vibrato wave 1", {{4, 0x08}, {5, 1}, {8, 2}, {11, 3}}, 4, 39, 80, "Vibrato: Wave=1 Delay=1 Rate=2 Depth=3"},
    {"vibrato wave 2", {{4, 0x04}}, 4, 39, 80, "Vibrato: Wave=2 Delay=0 Rate=0 Depth=0"},
    {"vibrato wave 3", {{4, 0x20}}, 4, 39, 80, "Vibrato: Wave=3 Delay=0 Rate=0 Depth=0"},
    {"vibrato wave 4", {{4, 0x02}}, 4, 39, 80, "Vibrato: Wave=4 Delay=0 Rate=0 Depth=0"},
    {"vibrato wave code 0x0C", {{4, 0x0C}}, 4, 39, 80, "Vibrato: Wave= Delay=0 Rate=0 Depth=0"},
    {"waveforms 1 and 0", {{14, 0x1C}}, 6, 1, 38, "DCO 1 Waveform: First=1 Second=0"},
    {"waveforms 2 and 1", {{14, 0x22}}, 6, 1, 38, "DCO 1 Waveform: First=2 Second=1"},
    {"waveforms 3 and 2", {{14, 0x46}}, 6, 1, 38, "DCO 1 Waveform: First=3 Second=2"},
    {"waveforms 4 and 3", {{14, 0x8A}}, 6, 1, 38, "DCO 1 Waveform: First=4 Second=3"},
    {"waveforms 5 and 4", {{14, 0xB2}}, 6, 1, 38, "DCO 1 Waveform: First=5 Second=4"},
    {"waveforms 1 and 5", {{14, 0x16}}, 6, 1, 38, "DCO 1 Waveform: First=1 Second=5"},
    {"waveforms 6 and 6", {{14, 0xDA}, {15, 0x40}}, 6, 1, 38, "DCO 1 Waveform: First=6 Second=6"},
    {"waveforms 7 and 7", {{14, 0xDA}, {15, 0x80}}, 6, 1, 38, "DCO 1 Waveform: First=7 Second=7"},
    {"waveforms 8 and 8", {{14, 0xDA}, {15, 0xC0}}, 6, 1, 38, "DCO 1 Waveform: First=8 Second=8"},
    {"waveforms 6-8 without bits 6-7", {{14, 0xDA}, {15, 0x3F}}, 6, 1, 38, "DCO 1 Waveform: First= Second="},
    {"waveform 7 with second 1", {{14, 0xC2}, {15, 0x80}}, 6, 1, 38, "DCO 1 Waveform: First=7 Second=1"},
    {"unused codes 0x60 and 0x0C", {{14, 0x6E}}, 6, 1, 38, "DCO 1 Waveform: First= Second="},
    {"unused codes 0xE0 and 0x1C", {{14, 0xFE}}, 6, 1, 38, "DCO 1 Waveform: First= Second="},
    {"oscillator 2 waveforms", {{71, 0xDA}, {72, 0x40}}, 6, 39, 80, "DCO 2 Waveform: First=6 Second=6"},
    {"oscillator 1 key follows and level", {{16, 0x5A}, {18, 0xF3}}, 7, 1, 38, "DCW 1 Key Follow: 3"},
    {"DCA 1 key follow", {{16, 0x5A}}, 8, 1, 38, "DCA 1 Key Follow: 10"},
    {"DCA 1 level", {{16, 0x5A}}, 9, 1, 38, "DCA 1 Level: 10"},
    {"DCW 2 key follow", {{75, 0xF3}}, 7, 39, 80, "DCW 2 Key Follow: 3"},
    {"DCA 2 key follow", {{73, 0x5A}}, 8, 39, 80, "DCA 2 Key Follow: 10"},
    {"DCA 2 level", {{73, 0xFA}}, 9, 39, 80, "DCA 2 Level: 0"},
    {"velocities 1", {{20, 0x1F}, {37, 0x2F}, {54, 0xFF}}, 10, 1, 38, "Velocity 1: Amp=1 Wave=2 Pitch=15"},
    {"velocities 2", {{77, 0xF0}, {94, 0x2F}, {111, 0x3F}}, 10, 39, 80, "Velocity 2: Amp=15 Wave=2 Pitch=3"},
};

// Several cases set neighbouring bits on purpose, to prove that an item reads only its own. Byte 0
// as 0xF3 must still read 1+2' from bits 0-1 and octave +0 from bits 2-3, and byte 15 as 0xC7 must
// still show no modulation, which comes from bits 3-5.
TEST(ToneScreen, ShowsEachItemByItsCode) {
    for (const auto& c : field_cases) {
        SCOPED_TRACE(c.what);
        ScreenConsole console;
        console.type("x");
        show_tone(console, make_tone("", c.bytes));
        std::string cells = console.row(c.row).substr(0, c.to);
        // A row may end before the item starts. Without the length test, substr would throw for a
        // start past the end, and the case would end in an exception instead of a readable
        // mismatch.
        cells = cells.size() < std::size_t(c.from) ? "" : cells.substr(c.from - 1);
        // For a field of spaces only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
        // whole string is erased.
        cells.erase(cells.find_last_not_of(' ') + 1);
        EXPECT_EQ(cells, c.shown);
    }
}

TEST(ToneScreen, NameBytesAreGlyphsNeverControl) {
    Tone tone = make_tone("", {});
    const std::uint8_t name[16] = {'A', '\n', '\r', '\b', 0x1B, '\t', 0x7F, 0xB0, 0xFF, 0, 'Z', ' ', ' ', ' ', ' ', '!'};
    // The bytes are copied in directly because a name given as a string literal would stop at the
    // zero byte in the middle.
    std::copy(std::begin(name), std::end(name), tone.begin() + name_offset);
    ScreenConsole console;
    console.type("x");
    show_tone(console, tone);
    // The label "Tone Name: " takes 11 cells, so the name starts in column 12. Cells are compared
    // as raw bytes, so a control byte that had been acted on or replaced shows up at its own
    // index.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(console.screen().cells().at(12 + i, 1), name[i]) << i;
    // Had the line feed or carriage return been obeyed, the rest of the name would have landed on
    // other cells; an empty row 2 and an undisturbed row 3 rule that out.
    EXPECT_EQ(console.row(2), "");
    EXPECT_EQ(console.row(3).substr(0, 14), "Line Select: 1");
}

// Two keys are typed so that taking too many shows as well: one left means exactly one was read.
TEST(ToneScreen, WaitsForOneKeyAfterDrawing) {
    ScreenConsole console;
    console.type("ab");
    show_tone(console, Tone{});
    EXPECT_EQ(console.keys_left(), 1u);
}

// Whatever the 144 bytes hold, the screen draws without fault, keeps its
// headings on row 12, leaves rows 22-24 blank (row 25 asks for a key) and keeps every item in
// its place: no envelope cell past its columns, no row past column 80.
TEST(ToneScreen, AnyRecordDrawsWithinTheScreen) {
    // The fixed seed repeats the same records on each run with the same library, so the `n`
    // printed on a failure leads back to the same record. The bytes are drawn as int because the
    // standard does not allow a character type for this distribution.
    std::mt19937 random(20240517);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int n = 0; n < 20000; ++n) {
        // Left uninitialised here, as the next loop writes each byte before the record is used.
        Tone tone;
        for (auto& b : tone) b = static_cast<std::uint8_t>(byte(random));
        ScreenConsole console;
        console.type("x");
        // The ASSERT forms end the test at the first bad record; going on could repeat one fault
        // thousands of times.
        ASSERT_NO_THROW(show_tone(console, tone)) << n;
        ASSERT_EQ(console.row(12).substr(0, 10), "DCO 1 Env:") << n;
        for (int row = 22; row <= 24; ++row) ASSERT_EQ(console.row(row), "") << n;
        ASSERT_EQ(console.row(25), "Press any key to go on.") << n;
        // The helper takes the record rather than the console and answers with text; an empty
        // string is the pass, and any other is printed with the failure.
        ASSERT_EQ(testing::tone_screen_overflow(tone), "") << n;
    }
}

}  // namespace
}  // namespace czlib
