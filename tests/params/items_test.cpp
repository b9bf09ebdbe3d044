#include "params/items.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "params/tones.h"

namespace czlib {
namespace {

using testing::apply_edit;
using testing::dca1_end;
using testing::dco1_end;
using testing::dcw1_end;
using testing::initial_tone;
using testing::line2;

std::size_t end_byte_of(const Item& item) {
    std::size_t at = item.module == Module::dca ? dca1_end : item.module == Module::dcw ? dcw1_end : dco1_end;
    return at + (item.line == 2 ? line2 : 0);
}

// The bits an edit of `item` may change, from the byte map: the shown
// bits, their companions, and for envelopes the fall flags.
Tone allowed_bits(const Item& item) {
    Tone mask{};
    std::size_t line = item.line == 2 ? line2 : 0;
    std::size_t end = end_byte_of(item);
    auto fall_flags = [&] {
        for (int step = 0; step < 8; ++step) mask[end + 1 + 2 * step] |= 0x80;
    };
    switch (item.field) {
    case Field::line_select: mask[0] = 0x03; break;
    case Field::octave: mask[0] = 0x0C; break;
    case Field::detune_sign: mask[1] = 0xFF; break;
    case Field::detune_fine: mask[2] = 0xFF; break;
    case Field::detune_octave:
    case Field::detune_note: mask[3] = 0xFF; break;
    case Field::vibrato_wave: mask[4] = 0xFF; break;
    case Field::vibrato_delay: mask[5] = mask[6] = mask[7] = 0xFF; break;
    case Field::vibrato_rate: mask[8] = mask[9] = mask[10] = 0xFF; break;
    case Field::vibrato_depth: mask[11] = mask[12] = mask[13] = 0xFF; break;
    case Field::first_wave:
    case Field::second_wave: mask[14 + line] = 0xFF; mask[15 + line] = 0xC0; break;
    case Field::modulation: mask[15] = 0x3C; break;
    case Field::key_follow:
        if (item.module == Module::dca) {
            mask[16 + line] = 0x0F;
            mask[17 + line] = 0xFF;
        } else {
            mask[18 + line] = mask[19 + line] = 0xFF;
        }
        break;
    case Field::line_level: mask[16 + line] = 0xF0; break;
    case Field::velocity: mask[end] = 0xF0; break;
    case Field::rate: fall_flags(); mask[end + 2 * item.step - 1] = 0xFF; break;
    case Field::level: fall_flags(); mask[end + 2 * item.step] = 0x7F; break;
    case Field::sustain:
        fall_flags();
        for (int step = 1; step <= 8; ++step) mask[end + 2 * step] |= 0x80;
        break;
    case Field::end: fall_flags(); mask[end] = 0x0F; break;
    case Field::name:
        for (std::size_t i = name_offset; i < tone_size; ++i) mask[i] = 0xFF;
        break;
    }
    return mask;
}

// Two dual-line tones: the initial envelopes (end 8, sustain 1), and the
// same with every envelope ending at step 1 and sustaining at step 3.
struct Base {
    Tone tone;
    int end;
    int sustain;
};

std::vector<Base> bases() {
    Tone a = initial_tone();
    a[0] = 0x03;
    Tone b = a;
    for (std::size_t end : {dca1_end, dcw1_end, dco1_end, dca1_end + line2, dcw1_end + line2, dco1_end + line2}) {
        b[end] &= 0xF0;
        b[end + 2] &= 0x7F;
        b[end + 6] |= 0x80;
    }
    return {{a, 8, 1}, {b, 1, 3}};
}

// The refusals the panel's sustain and end rules give on these bases.
bool refused_on(const Base& base, const Item& item, int value) {
    switch (item.field) {
    case Field::level: return item.step == base.end && value != 0;
    case Field::sustain: return value == base.end;
    default: return false;
    }
}

void expect_set(const Base& base, const Item& item, const Value& value, const std::string& what) {
    Tone tone = base.tone;
    Outcome outcome = encode(tone, item, value);
    ASSERT_EQ(outcome.ok, !refused_on(base, item, value.number)) << what << ": " << outcome.reason;
    if (!outcome.ok) {
        EXPECT_EQ(tone, base.tone) << what;
        return;
    }
    Reading reading = decode(tone, item);
    EXPECT_TRUE(reading.shown && reading.reachable) << what;
    EXPECT_EQ(reading.value, value) << what;
    Tone allowed = allowed_bits(item);
    for (std::size_t i = 0; i < tone_size; ++i)
        EXPECT_EQ((tone[i] ^ base.tone[i]) & ~allowed[i], 0) << what << ": byte " << i;
    Parsed parsed = parse_value(item, format_value(item, value));
    EXPECT_TRUE(parsed.ok && parsed.value == value) << what << " as text " << format_value(item, value);
}

TEST(Items, EveryValueOfEveryItemReadsBackAndTouchesOnlyItsBytes) {
    std::vector<Value> names;
    for (const char* name : {"SOFT PAD        ", "                ", "A-Z 0/9.*       ", "ABCDEFGHIJKLMNOP"})
        names.push_back(Value{0, name});
    for (const Base& base : bases()) {
        for (const Item& item : items()) {
            if (item.field == Field::name) {
                for (const Value& name : names) expect_set(base, item, name, item.script + "=" + name.name);
                continue;
            }
            for (int v = item.low; v <= item.high; ++v)
                expect_set(base, item, Value{v, {}}, item.script + "=" + std::to_string(v));
        }
    }
}

TEST(Items, ScriptNamesAreUniqueAndFound) {
    EXPECT_EQ(items().size(), 136u);
    for (const Item& item : items()) EXPECT_EQ(find_item(item.script), &item) << item.script;
    EXPECT_EQ(find_item("dca3.rate1"), nullptr);
}

struct ByteAt {
    std::size_t index;
    std::uint8_t value;
};

struct EditCase {
    std::vector<const char*> edits;
    std::vector<ByteAt> bytes;
};

// Entries of the byte map's tables, written as the tables give them.
TEST(Items, CompanionsAndCodesMatchTheTables) {
    const std::vector<EditCase> cases{
        {{"vibrato.rate=63"}, {{8, 63}, {9, 0xE0}, {10, 0x10}}},
        {{"vibrato.rate=95"}, {{9, 0xE0}, {10, 0x43}}},
        {{"vibrato.delay=48"}, {{5, 48}, {6, 0x43}, {7, 0x00}}},
        {{"vibrato.delay=99"}, {{6, 0x7F}, {7, 0x02}}},
        {{"vibrato.depth=99"}, {{11, 99}, {12, 0x00}, {13, 0x03}}},
        {{"vibrato.depth=31"}, {{12, 0x21}, {13, 0x00}}},
        {{"vibrato.wave=3"}, {{4, 0x20}}},
        {{"dca1.keyfollow=5"}, {{16, 0x05}, {17, 0x2F}}},
        {{"dca2.keyfollow=9"}, {{73, 0x09}, {74, 0x5F}}},
        {{"dcw1.keyfollow=5"}, {{18, 0x05}, {19, 0x86}}},
        {{"dca1.level=1", "dca1.keyfollow=3"}, {{16, 0xE3}, {17, 0x1A}}},
        {{"detune.fine=16"}, {{2, 0x44}}},
        {{"detune.fine=31"}, {{2, 0x84}}},
        {{"detune.fine=60"}, {{2, 0xFC}}},
        {{"detune.octave=2", "detune.note=1", "detune.sign=-"}, {{1, 0x01}, {3, 25}}},
        {{"octave=-1", "line=1+2'"}, {{0, 0x0B}}},
        {{"dca1.rate1=99"}, {{21, 0x77}}},
        {{"dcw1.rate1=0"}, {{38, 0x08}}},
        {{"dcw1.rate1=99"}, {{38, 0x7F}}},
        {{"dco1.level3=64"}, {{60, 0x44}}},
        {{"dca2.level2=1"}, {{81, 0x1D}}},
        {{"dcw1.level2=50"}, {{41, 0x40}}},
        {{"velocity1.amp=9", "velocity2.pitch=15"}, {{20, 0x97}, {111, 0xF7}}},
        {{"dco1.wave1=2", "dco1.wave2=6"}, {{14, 0x3A}, {15, 0x40}}},
        {{"dco1.wave1=4", "dco1.wave2=5"}, {{14, 0x96}, {15, 0x00}}},
        {{"dco2.wave1=8"}, {{71, 0xC0}, {72, 0xC0}}},
        {{"dco1.wave1=7", "dco1.wave1=1"}, {{14, 0x00}, {15, 0x00}}},
        {{"line=1+1'", "mod1=ring"}, {{15, 0x20}}},
        {{"line=1+1'", "mod1=noise"}, {{15, 0x18}}},
        {{"line=1+1'", "mod1=noise", "line=2"}, {{0, 0x01}, {15, 0x18}}},
    };
    for (const EditCase& c : cases) {
        Tone tone = initial_tone();
        for (const char* edit : c.edits) ASSERT_TRUE(apply_edit(tone, edit).ok) << edit;
        for (ByteAt byte : c.bytes)
            EXPECT_EQ(tone[byte.index], byte.value) << c.edits.back() << ": byte " << byte.index;
    }
}

struct EnvelopeCase {
    std::vector<const char*> edits;
    const char* refused;                // then refused, leaving the tone as it was
    std::vector<std::uint8_t> envelope; // DCA 1: end byte and 8 x (rate, level)
};

// The fall flags, sustain and end rules, on the DCA 1 envelope of the
// initial tone: 07, 77 FF, BC 00, 3C 00, 3C 00, 3C 00, 3C 00, 3C 00, BC 00.
TEST(Items, EnvelopeRulesKeepFlagsAsTheInstrumentDoes) {
    const std::vector<EnvelopeCase> cases{
        // A rising step loses its flag, the step after it falls.
        {{"dca1.level3=50"}, nullptr,
         {0x07, 0x77, 0xFF, 0xBC, 0x00, 0x3C, 0x4E, 0xBC, 0x00, 0x3C, 0x00, 0x3C, 0x00, 0x3C, 0x00, 0xBC, 0x00}},
        // A level edit keeps the sustain bit; a rate edit clears its flag, the recount sets it again.
        {{"dca1.level1=50", "dca1.rate2=30"}, nullptr,
         {0x07, 0x77, 0xCE, 0xA4, 0x00, 0x3C, 0x00, 0x3C, 0x00, 0x3C, 0x00, 0x3C, 0x00, 0x3C, 0x00, 0xBC, 0x00}},
        // Steps after the end keep their flags; a rate edit there clears its own.
        {{"dca1.end=3", "dca1.level5=40", "dca1.rate4=0", "dca1.rate8=99"}, nullptr,
         {0x07 & 0xF2, 0x77, 0xFF, 0xBC, 0x00, 0x3C, 0x00, 0x00, 0x00, 0x3C, 0x44, 0x3C, 0x00, 0x3C, 0x00, 0x77, 0x00}},
        // Moving the end recounts the flags before the new end.
        {{"dca1.end=3", "dca1.level5=40", "dca1.end=8"}, nullptr,
         {0x07, 0x77, 0xFF, 0xBC, 0x00, 0x3C, 0x00, 0x3C, 0x00, 0x3C, 0x44, 0xBC, 0x00, 0x3C, 0x00, 0xBC, 0x00}},
        // One sustain step at most; none clears it.
        {{"dca1.sustain=3"}, nullptr,
         {0x07, 0x77, 0x7F, 0xBC, 0x00, 0x3C, 0x80, 0x3C, 0x00, 0x3C, 0x00, 0x3C, 0x00, 0x3C, 0x00, 0xBC, 0x00}},
        {{"dca1.sustain=none"}, nullptr,
         {0x07, 0x77, 0x7F, 0xBC, 0x00, 0x3C, 0x00, 0x3C, 0x00, 0x3C, 0x00, 0x3C, 0x00, 0x3C, 0x00, 0xBC, 0x00}},
        // Velocity stays in the end byte's high nibble as the end moves.
        {{"velocity1.amp=12", "dca1.end=2"}, nullptr,
         {0xC1, 0x77, 0xFF, 0xBC, 0x00, 0x3C, 0x00, 0x3C, 0x00, 0x3C, 0x00, 0x3C, 0x00, 0x3C, 0x00, 0xBC, 0x00}},
        // END on the sustain step is taken; the level keeps its sustain bit.
        {{"dca1.sustain=3", "dca1.end=3"}, nullptr,
         {0x02, 0x77, 0x7F, 0xBC, 0x00, 0x3C, 0x80, 0x3C, 0x00, 0x3C, 0x00, 0x3C, 0x00, 0x3C, 0x00, 0xBC, 0x00}},
        {{}, "dca1.sustain=8", {}},
        {{"dca1.end=3"}, "dca1.sustain=3", {}},
        {{}, "dca1.level8=5", {}},
        {{"dca1.end=4"}, "dca1.level4=1", {}},
    };
    for (const EnvelopeCase& c : cases) {
        Tone tone = initial_tone();
        std::string what = c.refused ? c.refused : c.edits.back();
        for (const char* edit : c.edits) ASSERT_TRUE(apply_edit(tone, edit).ok) << edit;
        if (c.refused) {
            Tone before = tone;
            Outcome outcome = apply_edit(tone, c.refused);
            EXPECT_FALSE(outcome.ok) << what;
            EXPECT_FALSE(outcome.reason.empty()) << what;
            EXPECT_EQ(tone, before) << what;
            continue;
        }
        std::vector<std::uint8_t> envelope(tone.begin() + dca1_end, tone.begin() + dca1_end + 17);
        EXPECT_EQ(envelope, c.envelope) << what;
    }
}

// The line select changes only bits 1-0 of byte 0: a modulation set in a
// two-line mode stays through a single-line mode, unplayed, and sounds
// again when two lines do.
TEST(Items, ASingleLineModeKeepsTheModulation) {
    for (std::uint8_t modulation : {0x20, 0x18, 0x24, 0x30, 0x38, 0x3C}) {
        for (const char* single : {"line=1", "line=2"}) {
            for (const char* dual : {"line=1+1'", "line=1+2'"}) {
                Tone tone = initial_tone();
                ASSERT_TRUE(apply_edit(tone, dual).ok);
                tone[15] |= modulation;
                const Tone modulated = tone;
                ASSERT_TRUE(apply_edit(tone, single).ok) << single;
                EXPECT_EQ(tone[15], modulated[15]) << single << " on modulation " << int{modulation};
                const Item& mod1 = *find_item("mod1");
                EXPECT_EQ(decode(tone, mod1), decode(modulated, mod1)) << single << " on " << int{modulation};
                ASSERT_TRUE(apply_edit(tone, dual).ok) << dual;
                EXPECT_EQ(tone, modulated) << single << " then " << dual << " on modulation " << int{modulation};
            }
        }
    }
}

// The sustain step read after END was set on it is one the panel makes.
TEST(Items, TheEndSetOnTheSustainStepReadsAsThePanelLeftIt) {
    Tone tone = initial_tone();  // DCA 1 sustains at step 1
    ASSERT_TRUE(apply_edit(tone, "dca1.end=1").ok);
    EXPECT_EQ(tone[dca1_end] & 0x0F, 0);
    EXPECT_EQ(tone[dca1_end + 2], 0xFF);
    for (const char* script : {"dca1.sustain", "dca1.end"}) {
        Reading reading = decode(tone, *find_item(script));
        EXPECT_TRUE(reading.shown && reading.reachable) << script;
        EXPECT_EQ(reading.value.number, 1) << script;
    }
}

// The panel's other refusals leave the tone as it was.
TEST(Items, ThePanelsRefusalsChangeNothing) {
    const std::vector<std::pair<std::vector<const char*>, const char*>> cases{
        {{}, "mod1=ring"},                             // single-line mode
        {{"line=1+2'", "mod1=ring", "line=1"}, "mod1=noise"},
        {{"dco1.wave1=6"}, "dco1.wave2=7"},            // a second resonance wave
        {{"dco2.wave2=8"}, "dco2.wave1=6"},
        {{}, "dca1.level=0"},
        {{}, "detune.fine=61"},
        {{}, "name=soft pad"},
        {{}, "name=SEVENTEEN CHARSXY"},
    };
    for (const auto& [edits, refused] : cases) {
        Tone tone = initial_tone();
        for (const char* edit : edits) ASSERT_TRUE(apply_edit(tone, edit).ok) << edit;
        Tone before = tone;
        EXPECT_FALSE(apply_edit(tone, refused).ok) << refused;
        EXPECT_EQ(tone, before) << refused;
    }
}

// Edits across every kind of item, then each undone in reverse order,
// give back the initial tone byte for byte.
TEST(Items, EditedAndEditedBackIsByteIdentical) {
    const std::vector<const char*> edits{
        "line=1+2'", "mod1=ring", "octave=-1", "detune.sign=-", "detune.octave=2", "detune.note=7",
        "detune.fine=33", "vibrato.wave=3", "vibrato.delay=48", "vibrato.rate=63", "vibrato.depth=99",
        "dco1.wave1=6", "dco1.wave2=2", "dco2.wave1=4", "dco2.wave2=8", "dca1.keyfollow=5", "dcw2.keyfollow=9",
        "dca2.level=7", "velocity1.amp=15", "velocity2.pitch=3", "dca1.rate2=30", "dca1.level3=50",
        "dcw1.sustain=4", "dco2.end=5", "dco2.level7=20", "dca2.level1=10", "dcw2.rate8=12", "name=SOFT PAD",
    };
    const Tone initial = initial_tone();
    Tone tone = initial;
    std::vector<std::string> undo;
    for (std::string_view edit : edits) {
        std::string script(edit.substr(0, edit.find('=')));
        const Item& item = *find_item(script);
        undo.push_back(script + "=" + format_value(item, decode(tone, item).value));
        ASSERT_TRUE(apply_edit(tone, edit).ok) << edit;
    }
    EXPECT_NE(tone, initial);
    for (auto edit = undo.rbegin(); edit != undo.rend(); ++edit) ASSERT_TRUE(apply_edit(tone, *edit).ok) << *edit;
    // The end step's rate loses its flag once edited, as on the instrument.
    Tone expected = initial;
    expected[dcw1_end + line2 + 15] &= 0x7F;
    EXPECT_EQ(tone, expected);
}

// Setting the value a tone already shows keeps bytes the panel would not
// write, such as a CZ-1 file's own vibrato companions.
TEST(Items, AnUnchangedValueKeepsForeignBytes) {
    Tone tone = initial_tone();
    tone[12] = 0x00;  // depth 0 stored with companion 0, not 1
    tone[17] = 0x33;  // a companion from another table
    Tone before = tone;
    ASSERT_TRUE(apply_edit(tone, "vibrato.depth=0").ok);
    ASSERT_TRUE(apply_edit(tone, "dca1.keyfollow=0").ok);
    EXPECT_EQ(tone, before);
    ASSERT_TRUE(apply_edit(tone, "vibrato.depth=1").ok);
    EXPECT_EQ(tone[12], 0x02);
    EXPECT_EQ(tone[17], 0x33);
}

}  // namespace
}  // namespace czlib
