/*
 * Checks the way between an item's bytes in a tone and the text a player types or reads. Text goes
 * through parse_value to a value and encode writes it into the tone; back again, decode takes a
 * reading from the bytes and format_reading words it. The tests also cover the listing of items,
 * the comparison of two tones and the naming of values beyond the panel. Those that need a tone
 * start from initial_tone and then write raw bytes where no edit could give the state they want.
 */
#include "params/text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "params/tones.h"

namespace czlib {
namespace {

using testing::apply_edit;
using testing::initial_tone;

struct ParseCase {
    const char* script;
    const char* text;
    std::optional<int> number;  // none: refused
};

TEST(ParamsText, ValuesAreReadAsAPlayerTypesThem) {
    // A choice is numbered by its place from 0, so "1" for the line gives 0 and "1+2'", the fourth
    // choice, gives 3. A sustain step keeps its own number, with 0 for none.
    const std::vector<ParseCase> cases{
        {"line", "1+2'", 3},      {"line", "1", 0},           {"line", "3", std::nullopt},
        {"octave", "+1", 1},      {"octave", "-1", -1},       {"octave", "0", 0},
        {"octave", "2", std::nullopt},
        {"detune.sign", "-", 1},  {"mod1", "RING", 1},        {"mod1", "none", 0},
        {"mod1", "1", std::nullopt},
        {"dca1.sustain", "none", 0}, {"dca1.sustain", "5", 5}, {"dca1.sustain", "9", std::nullopt},
        {"detune.fine", " 12 ", 12}, {"detune.fine", "12x", std::nullopt}, {"detune.fine", "", std::nullopt},
        {"detune.fine", "61", std::nullopt},
    };
    for (const ParseCase& c : cases) {
        // The result of find_item is used unchecked, so a script name here must be that of an
        // existing item.
        Parsed parsed = parse_value(*find_item(c.script), c.text);
        EXPECT_EQ(parsed.ok, c.number.has_value()) << c.script << "=" << c.text;
        if (parsed.ok) {
            // The -99 matters only when a text that should be refused is taken: no row expects it,
            // so this line fails too and shows the number that was read.
            EXPECT_EQ(parsed.value.number, c.number.value_or(-99)) << c.script << "=" << c.text;
        } else {
            EXPECT_FALSE(parsed.reason.empty());
        }
    }
}

TEST(ParamsText, NamesArePaddedAndHeldToThePanelsCharacters) {
    const Item& name = *find_item("name");
    for (const char* text : {"\"SOFT PAD\"", "SOFT PAD"}) {
        Parsed parsed = parse_value(name, text);
        ASSERT_TRUE(parsed.ok) << text;
        // Eight characters and eight spaces make the 16 of the name field; format_value drops the
        // padding again and puts the quotes on.
        EXPECT_EQ(parsed.value.name, "SOFT PAD        ");
        EXPECT_EQ(format_value(name, parsed.value), "\"SOFT PAD\"");
    }
    EXPECT_FALSE(parse_value(name, "soft pad").ok);
    // These characters are all allowed, so the length of 17 is the one reason to refuse it, as the
    // lower case is for the name above.
    EXPECT_FALSE(parse_value(name, "SEVENTEEN CHARSXY").ok);
}

// A tone from system exclusive shows honestly what the panel cannot set.
TEST(ParamsText, ReadingsThePanelCannotReachAreMarked) {
    Tone tone = initial_tone();
    tone[0] = 0x0C;         // octave code 3
    tone[15] = 0x30;        // ring with pitch modulation
    tone[21] = 0x7E;        // DCA 1 rate 1 past 99
    // Byte 41 is the level of step 2 (end byte 37, then rate and level in turn). Step 1 has its
    // bit 7 set already in the initial tone, so the steps read as the mask 0x03. The |= keeps the
    // level in the lower bits.
    tone[41] |= 0x80;       // DCW 1: a second sustain step
    tone[129] = 'n';        // lower case in the name
    // The last two rows are items left alone, which must still read without the mark.
    const std::vector<std::pair<const char*, const char*>> expected{
        {"octave", "raw 0x0C (unreachable)"},
        {"mod1", "raw 0x30 (unreachable)"},
        {"dca1.rate1", "105 (unreachable)"},
        {"dcw1.sustain", "raw 0x03 (unreachable)"},
        {"name", "\"InITIAL TONE\" (unreachable)"},
        {"line", "1"},
        {"dca1.sustain", "1"},
    };
    for (auto [script, text] : expected) {
        const Item& item = *find_item(script);
        EXPECT_EQ(format_reading(item, decode(tone, item)), text) << script;
    }
}

TEST(ParamsText, EveryItemIsListedWithItsRangeAndMeaning) {
    std::vector<Listing> listing = list_items(initial_tone());
    ASSERT_EQ(listing.size(), items().size());
    // The script name, the range and the current text. The rate of dcw2 step 2 lies at 37 + 57 + 3
    // = 97 and holds 0xC4, which reads 50 once the flag in bit 7 is set aside.
    const std::vector<std::vector<const char*>> expected{
        {"line", "1, 2, 1+1', 1+2'", "1"},
        {"octave", "-1 to +1", "0"},
        {"vibrato.wave", "1-4", "1"},
        {"dca1.sustain", "none, 1-8", "1"},
        {"dcw2.rate2", "0-99", "50"},
        {"name", "16 characters: A-Z 0-9 space * - / .", "\"INITIAL TONE\""},
    };
    for (const auto& row : expected) {
        auto entry =
            std::find_if(listing.begin(), listing.end(), [&](const Listing& l) { return l.item->script == row[0]; });
        // Stops the test here, as the lines below would otherwise read through the end iterator.
        ASSERT_NE(entry, listing.end()) << row[0];
        EXPECT_EQ(entry->range, row[1]) << row[0];
        EXPECT_EQ(entry->current, row[2]) << row[0];
    }
}

// Only the items a player would see differ are listed; a companion alone
// is no difference.
TEST(ParamsText, TonesCompareItemByItem) {
    Tone a = initial_tone();
    Tone b = a;
    ASSERT_TRUE(apply_edit(b, "vibrato.rate=63").ok);
    ASSERT_TRUE(apply_edit(b, "dca2.level3=40").ok);
    b[17] = 0x2F;
    // Three changes were made but two differences are expected: the byte written at 17 must not
    // show.
    std::vector<Difference> differences = compare(a, b);
    ASSERT_EQ(differences.size(), 2u);
    EXPECT_EQ(differences[0].item->script, "vibrato.rate");
    EXPECT_EQ(differences[0].a.value.number, 0);
    EXPECT_EQ(differences[0].b.value.number, 63);
    EXPECT_EQ(differences[1].item->script, "dca2.level3");
    EXPECT_EQ(differences[1].b.value.number, 40);
    EXPECT_TRUE(compare(a, a).empty());
}

// The bytes are laid over the initial tone from offset `at`; an empty `named` means that nothing
// may be found.
struct BeyondCase {
    std::size_t at;
    std::vector<std::uint8_t> bytes;
    std::vector<std::string> named;
};

TEST(ParamsText, ValuesBeyondAnyPanelAreNamedWithTheRangeThePanelSets) {
    // Offsets follow the DCA 1 envelope from its end byte at 20: the rate of step n is at 19 + 2n,
    // its level one later. So 25 is the rate of step 3 and 36 the level of step 8. Detune 252 is
    // 21 * 12, hence octave 21. In the last row the end byte 3 ends the envelope on step 4, so the
    // flag at 29 and the level at 32, steps 5 and 6, go unnamed.
    const std::vector<BeyondCase> cases{
        {0, {}, {}},
        {11, {0xFF}, {"vibrato depth 255 (the panel sets 0-99)"}},
        {3, {252}, {"detune octave 21 (the panel sets 0-3)"}},
        {18, {0x0F}, {"DCW 1 key follow 15 (the panel sets 0-9)"}},
        {14, {0xC0, 0x00}, {"DCO 1 first waveform raw 0xC000 (the panel sets 1-8)"}},
        {4, {0x00}, {"vibrato wave raw 0x00 (the panel sets 1-4)"}},
        {25, {0xBC}, {"DCA 1 env step 3 fall flag set, level not falling (a panel clears it)"}},
        {23, {0x3C}, {"DCA 1 env step 2 fall flag clear, level falling (a panel sets it)"}},
        {35, {0x3C}, {}},                                                     // the end step's: not played
        {36, {0x4E}, {"DCA 1 env level 8 holds 50 at the end step, not played (the panel writes 0)"}},
        {20, {0x03, 0x77, 0xFF, 0xBC, 0x00, 0x3C, 0x00, 0x3C, 0x00, 0xBC, 0x00, 0x3C, 0x40}, {}},  // after the end: not played
    };
    for (const BeyondCase& c : cases) {
        Tone tone = initial_tone();
        std::copy(c.bytes.begin(), c.bytes.end(), tone.begin() + static_cast<std::ptrdiff_t>(c.at));
        std::vector<std::string> named;
        for (const BeyondPanel& beyond : beyond_panel(tone)) named.push_back(beyond_panel_text(beyond));
        // The whole list is compared, so a finding too many fails as well; the first row, with no
        // bytes, holds the initial tone itself to none.
        EXPECT_EQ(named, c.named) << "byte " << c.at;
    }
}

}  // namespace
}  // namespace czlib
