/*
 * Checks the table of models and the functions that read it, against values written out by hand.
 * The first tests compare the table entry by entry and tie the CZ-1's entry to the constants used
 * for messages. The later ones follow a location through the functions built on the table: where a
 * location byte leads, how it is labelled and named, and how typed text turns back into a byte.
 * Lookups return either a result or a refusal text in a variant, so the tests check which one they
 * hold before reading it.
 */
#include "core/models.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/tone.h"
#include "core/wire.h"

namespace czlib::cz {
namespace {

using Codes = std::set<int>;

// The family on the wire, as the instruments' request dispatch and owners'
// reports give it, written out here rather than taken from the table.
struct Expected {
    Model model;
    std::string name, script_name;
    bool named;
    Codes codes;
    // The first location is the byte sent on the wire, not the number on the panel: the CZ-101's
    // memory 1 is 0x20.
    int memories_first, memories_count;
    std::string first_label, last_label;
    int presets_first, presets_count;  // count 0: none
    std::string first_preset;
    int cartridge_first, cartridge_count;
    // An int, so that -1 can stand apart from every location byte.
    int edit_buffer;  // -1: none
    // The first flag is compared with two fields of the table, names and operation_memories; a
    // model that had one without the other would need it split.
    bool names_and_operation_memories, ignores_bit_4, stepwise, hangs_on_combined;  // stepwise: on a byte port
};

// The order matters, because entry i is compared with models()[i]. The CZ-101 and CZ-1000 rows
// agree in everything on the wire and differ, names aside, in the last two flags. The CZ-230S is
// the one without an edit buffer, and its memories start at 0x60, the byte that is the edit buffer
// on the others.
const std::vector<Expected> family = {
    {Model::cz1, "CZ-1", "cz1", true, {0x10, 0x11, 0x12, 0x20, 0x21, 0x22}, 0x00, 64, "A1", "H8", 0, 0, "", 0, 0, 0x60,
     true, false, false, false},
    {Model::cz101, "CZ-101", "cz101", false, {0x10, 0x19, 0x20, 0x40, 0x41, 0x42}, 0x20, 16, "1", "16", 0x00, 16, "P1",
     0x40, 16, 0x60, false, true, false, false},
    {Model::cz1000, "CZ-1000", "cz1000", false, {0x10, 0x19, 0x20, 0x40, 0x41, 0x42}, 0x20, 16, "1", "16", 0x00, 16,
     "P1", 0x40, 16, 0x60, false, true, true, true},
    {Model::cz3000, "CZ-3000", "cz3000", false, {0x10, 0x20}, 0x20, 32, "A1", "D8", 0x00, 32, "PA1", 0, 0, 0x60, false,
     false, true, false},
    {Model::cz5000, "CZ-5000", "cz5000", false, {0x10, 0x20}, 0x20, 32, "A1", "D8", 0x00, 32, "PA1", 0x40, 32, 0x60, false,
     false, false, false},
    {Model::cz230s, "CZ-230S", "cz230s", false, {0x10, 0x20}, 0x60, 4, "96", "99", 0x00, 96, "P0", 0, 0, -1, false,
     false, true, false},
};

TEST(Models, TheTableIsTheFamilyOnTheWire) {
    // Stops the test on a mismatch, as the loop would otherwise index past the end of a shorter
    // table.
    ASSERT_EQ(models().size(), family.size());
    for (std::size_t i = 0; i < family.size(); ++i) {
        const Expected& expected = family[i];
        const ModelInfo& info = models()[i];
        SCOPED_TRACE(expected.name);
        EXPECT_EQ(info.model, expected.model);
        // Comparing addresses shows that model_info hands out the table's own entry and not a
        // copy.
        EXPECT_EQ(&model_info(expected.model), &info);
        EXPECT_EQ(info.name, expected.name);
        EXPECT_EQ(model_named(expected.script_name), expected.model);
        EXPECT_EQ(info.tone_form == ToneForm::named, expected.named);
        // Going through a set makes the order of the table's codes irrelevant, and a repeated code
        // would not show.
        EXPECT_EQ(Codes(info.codes.begin(), info.codes.end()), expected.codes);
        // Walks all 128 seven-bit values, so a code answered in excess fails as surely as one that
        // is missing.
        for (int code = 0; code < 0x80; ++code)
            EXPECT_EQ(answers_code(info, static_cast<std::uint8_t>(code)), expected.codes.contains(code)) << code;
        EXPECT_EQ(info.memories.first, expected.memories_first);
        EXPECT_EQ(info.memories.count, expected.memories_count);
        EXPECT_EQ(panel_label(info.memories, info.memories.first), expected.first_label);
        // The last location is first + count - 1: for the CZ-230S 0x60 + 4 - 1 = 0x63, labelled
        // 99.
        EXPECT_EQ(panel_label(info.memories, static_cast<std::uint8_t>(info.memories.first + info.memories.count - 1)),
                  expected.last_label);
        // Ties the optional to the expected count first; otherwise a table entry that lost its
        // presets would skip the checks below and pass.
        ASSERT_EQ(info.presets.has_value(), expected.presets_count > 0);
        if (info.presets) {
            EXPECT_EQ(info.presets->first, expected.presets_first);
            EXPECT_EQ(info.presets->count, expected.presets_count);
            EXPECT_EQ(panel_label(*info.presets, info.presets->first), expected.first_preset);
        }
        ASSERT_EQ(info.cartridge.has_value(), expected.cartridge_count > 0);
        if (info.cartridge) {
            EXPECT_EQ(info.cartridge->first, expected.cartridge_first);
            EXPECT_EQ(info.cartridge->count, expected.cartridge_count);
            // A cartridge in banks of eight needs the bank letter, CA1, because plain C1 is
            // already a memory in bank C on such a panel. The CZ-101 and CZ-1000 number theirs
            // straight through, so C1 is free there.
            EXPECT_EQ(panel_label(*info.cartridge, info.cartridge->first), info.cartridge->banks_of_eight ? "CA1" : "C1");
        }
        EXPECT_EQ(info.edit_buffer ? int(*info.edit_buffer) : -1, expected.edit_buffer);
        EXPECT_EQ(info.names, expected.names_and_operation_memories);
        EXPECT_EQ(info.operation_memories, expected.names_and_operation_memories);
        EXPECT_EQ(info.ignores_location_bit_4, expected.ignores_bit_4);
        // On a byte port the stepwise form wherever no owner reports the combined one working.
        EXPECT_EQ(byte_port_form(info.model) == ExchangeForm::stepwise, expected.stepwise);
        EXPECT_EQ(safe_exchange(info.model).combined == CombinedReport::crashes, expected.hangs_on_combined);
        // Confirms that the exchange entry found belongs to the model asked for, and the next
        // check that it says where its facts come from.
        EXPECT_EQ(safe_exchange(info.model).model, info.model);
        EXPECT_FALSE(safe_exchange(info.model).source.empty());
    }
    // An unknown name, even one that begins a real one, gives nullopt and no nearest match.
    EXPECT_EQ(model_named("cz"), std::nullopt);
    // The list follows the table's order, so reordering or adding a model changes this text.
    EXPECT_EQ(model_script_names(), "cz1, cz101, cz1000, cz3000, cz5000, cz230s");
}

TEST(Models, TheCz1sEntryIsTheCz1ThatTheMessagesAreMadeFor) {
    const ModelInfo& cz1 = model_info(Model::cz1);
    // Holds the CZ-1 in first place, so a new model may not be put in front of it.
    EXPECT_EQ(models().front().model, Model::cz1);
    // The message code has its own constants for the memory count and the edit buffer; these two
    // checks keep them from drifting away from the table.
    EXPECT_EQ(cz1.memories.count, memory_locations);
    EXPECT_EQ(cz1.edit_buffer, edit_buffer);
    for (std::uint8_t code : {send_request, take_request, send_request_101, take_request_101, send_request_operation,
                              take_request_operation})
        EXPECT_TRUE(answers_code(cz1, code)) << int(code);
    // 0x1B is 27 = 8 x 3 + 3: the fourth bank, D, and its fourth number.
    EXPECT_EQ(panel_label(cz1.memories, 0x1B), "D4");  // 8 x bank + number
}

TEST(Models, TheCz1sMemoriesHaveOneLabelWhereverTheyAreNamed) {
    const ModelInfo& cz1 = model_info(Model::cz1);
    const std::pair<int, std::string> labels[] = {{0, "A1"}, {7, "A8"}, {8, "B1"}, {27, "D4"}, {56, "H1"}, {63, "H8"}};
    for (const auto& [location, label] : labels) {
        EXPECT_EQ(memory_label(location), label);
        // The text counts from 1 while the location counts from 0, so location 27 reads "memory 28
        // (D4)".
        EXPECT_EQ(memory_text(location), "memory " + std::to_string(location + 1) + " (" + label + ")");
    }
    // Two routes lead to the same text, one through the table and one through the CZ-1's own
    // functions; every memory must come out alike from both.
    for (int location = 0; location < memory_locations; ++location) {
        const auto at = static_cast<std::uint8_t>(location);
        EXPECT_EQ(panel_label(cz1.memories, at), memory_label(location)) << location;
        EXPECT_EQ(location_text(cz1, at), memory_text(location)) << location;
    }
}

// A location is resolved in two steps: reached_location gives the byte the instrument really uses,
// and location_use classifies that byte.
TEST(Models, WhereEachLocationLeads) {
    struct Case {
        Model model;
        int asked;
        int reached;
        LocationUse use;
    };
    // The CZ-101 and CZ-1000 drop bit 4 among their memories, so 0x30 reaches 0x20 and 0x3F
    // reaches 0x2F, while the CZ-5000, with 32 memories, keeps 0x30 as it is. The other rows sit
    // mostly on the edges of ranges: on the CZ-230S 0x5F is the last preset, 0x60 to 0x63 are
    // memories and 0x64 leads nowhere.
    const Case cases[] = {
        {Model::cz1, 0x00, 0x00, LocationUse::memory},         {Model::cz1, 0x3F, 0x3F, LocationUse::memory},
        {Model::cz1, 0x40, 0x40, LocationUse::none},           {Model::cz1, 0x60, 0x60, LocationUse::edit_buffer},
        {Model::cz101, 0x05, 0x05, LocationUse::preset},       {Model::cz101, 0x20, 0x20, LocationUse::memory},
        {Model::cz101, 0x30, 0x20, LocationUse::memory},       {Model::cz101, 0x3F, 0x2F, LocationUse::memory},
        {Model::cz1000, 0x31, 0x21, LocationUse::memory},      {Model::cz101, 0x4F, 0x4F, LocationUse::cartridge},
        {Model::cz101, 0x60, 0x60, LocationUse::edit_buffer},  {Model::cz5000, 0x1F, 0x1F, LocationUse::preset},
        {Model::cz5000, 0x30, 0x30, LocationUse::memory},      {Model::cz5000, 0x40, 0x40, LocationUse::cartridge},
        {Model::cz5000, 0x5F, 0x5F, LocationUse::cartridge},     {Model::cz3000, 0x40, 0x40, LocationUse::none},
        {Model::cz3000, 0x3F, 0x3F, LocationUse::memory},      {Model::cz230s, 0x5F, 0x5F, LocationUse::preset},
        {Model::cz230s, 0x60, 0x60, LocationUse::memory},      {Model::cz230s, 0x63, 0x63, LocationUse::memory},
        {Model::cz230s, 0x64, 0x64, LocationUse::none},
    };
    for (const Case& c : cases) {
        const ModelInfo& info = model_info(c.model);
        SCOPED_TRACE(std::string(info.name) + " " + std::to_string(c.asked));
        std::uint8_t reached = reached_location(info, static_cast<std::uint8_t>(c.asked));
        EXPECT_EQ(reached, c.reached);
        EXPECT_EQ(location_use(info, reached), c.use);
    }
}

}  // namespace
}  // namespace czlib::cz

namespace czlib::cz {
namespace {

TEST(Models, ALocationIsNamedAsTheModelsPanelNumbersIt) {
    struct Case {
        Model model;
        const char* label;
        int location;  // -1: refused
        // Defaults to memory, so only presets and cartridge locations spell it out; for a refused
        // label it is not looked at.
        LocationUse use = LocationUse::memory;
    };
    // A plain number counts from the model's first panel number: 16 on the CZ-101 is 0x20 + 15 =
    // 0x2F, but 96 on the CZ-230S is its first memory, 0x60. The CZ-230S also counts presets from
    // P0, so P95 is 0x5F, where P5 on the CZ-101 is 0x04. C1 on the CZ-5000 is bank C, number 1, a
    // memory: 0x20 + 8 x 2 = 0x30. Text left over before or after a number refuses the whole
    // label.
    const Case cases[] = {
        {Model::cz1, "1", 0x00},           {Model::cz1, "64", 0x3F},         {Model::cz1, "65", -1},
        {Model::cz1, "P1", -1},            {Model::cz1, "0", -1},            {Model::cz101, "1", 0x20},
        {Model::cz101, "16", 0x2F},        {Model::cz101, "17", -1},         {Model::cz101, "P5", 0x04, LocationUse::preset},
        {Model::cz101, "p16", 0x0F, LocationUse::preset},                    {Model::cz101, "P17", -1},
        {Model::cz1000, "C3", 0x42, LocationUse::cartridge},                 {Model::cz5000, "32", 0x3F},
        {Model::cz5000, "P32", 0x1F, LocationUse::preset},                   {Model::cz5000, "C1", 0x30},
        {Model::cz230s, "96", 0x60},       {Model::cz230s, "99", 0x63},      {Model::cz230s, "95", -1},
        {Model::cz230s, "P0", 0x00, LocationUse::preset},                    {Model::cz230s, "P95", 0x5F, LocationUse::preset},
        {Model::cz101, "", -1},            {Model::cz101, "x1", -1},         {Model::cz101, "1x", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(model_info(c.model).name) + " '" + c.label + "'");
        auto named = named_location(model_info(c.model), c.label);
        if (c.location < 0) {
            // A refusal is held as its text; the wording is checked in the next test.
            ASSERT_TRUE(std::holds_alternative<std::string>(named));
            continue;
        }
        // The streamed std::get runs only when the assertion fails; on a success it would throw,
        // as the variant then holds no string.
        ASSERT_TRUE(std::holds_alternative<NamedLocation>(named)) << std::get<std::string>(named);
        EXPECT_EQ(std::get<NamedLocation>(named).location, c.location);
        EXPECT_EQ(std::get<NamedLocation>(named).use, c.use);
        // Typed labels and location bytes are classified by separate functions, which must agree.
        EXPECT_EQ(location_use(model_info(c.model), static_cast<std::uint8_t>(c.location)), c.use);
    }
}

// The texts are compared whole, the quoted input included. The CZ-1 has a wording of its own that
// offers both numbers and labels; the others list their memories and then, in brackets, the ranges
// that can only be read.
TEST(Models, ARefusalSaysWhatTheModelHas) {
    EXPECT_EQ(std::get<std::string>(named_location(model_info(Model::cz1), "65")),
              "the memory must be a whole number from 1 to 64 or A1 to H8, not '65'");
    EXPECT_EQ(std::get<std::string>(named_location(model_info(Model::cz101), "17")),
              "the CZ-101 has memories 1 to 16 (P1-P16 presets, C1-C16 cartridge), not '17'");
    EXPECT_EQ(std::get<std::string>(named_location(model_info(Model::cz230s), "5")),
              "the CZ-230S has memories 96 to 99 (P0-P95 presets), not '5'");
}

TEST(Models, AToneWithoutANameIsNamedByItsModelAndMemory) {
    // The name joins the model without its hyphen, the kind of location and its number in two
    // digits: 0x24 - 0x20 + 1 = 5, written 05. Models with banks use the label instead, so 0x0B =
    // 8 + 3 gives B4.
    EXPECT_EQ(location_tone_name(model_info(Model::cz101), 0x24), "CZ101 INT 05");
    EXPECT_EQ(location_tone_name(model_info(Model::cz5000), 0x0B), "CZ5000 PRE B4");
    EXPECT_EQ(location_tone_name(model_info(Model::cz1000), 0x42), "CZ1000 CRT 03");
    EXPECT_EQ(location_tone_name(model_info(Model::cz230s), 0x60), "CZ230S USR 96");
    // Tries all 128 locations on every model, unused ones too, because the result must fit the
    // length a tone name may have.
    for (const ModelInfo& info : models())
        for (int location = 0; location < 0x80; ++location)
            EXPECT_LE(location_tone_name(info, static_cast<std::uint8_t>(location)).size(), name_length);
}

TEST(Models, EachMemoryHasItsPlaceAndLabel) {
    const ModelInfo& cz101 = model_info(Model::cz101);
    EXPECT_EQ(memory_locations_of(cz101).size(), 16u);
    // The position counts from 0 within the memories, 0x2F - 0x20 = 15, one less than the label
    // 16. A preset has a label but no position among the memories, hence nullopt on the next line.
    EXPECT_EQ(memory_position(cz101, 0x2F), 15);
    EXPECT_EQ(memory_position(cz101, 0x05), std::nullopt);
    EXPECT_EQ(location_label(cz101, 0x2F), "16");
    EXPECT_EQ(location_label(cz101, 0x05), "P6");
    // The edit buffer has no number on the panel, so its label is empty.
    EXPECT_EQ(location_label(cz101, 0x60), "");
    EXPECT_EQ(location_label(model_info(Model::cz1), 0x3F), "H8");
    EXPECT_EQ(memory_position(model_info(Model::cz230s), 0x63), 3);
}

TEST(Models, ALocationIsTypedAndReportedAsItsPanelNumbersIt) {
    // What location_number gives, named_location reads back, on every model and location.
    for (const ModelInfo& info : models())
        for (int location = 0; location < 0x80; ++location) {
            const auto pp = static_cast<std::uint8_t>(location);
            const std::string number = location_number(info, pp);
            SCOPED_TRACE(std::string(info.name) + " " + std::to_string(location) + " '" + number + "'");
            // An empty number marks a location that cannot be typed, such as one the model does
            // not have; there is nothing to read back.
            if (number.empty()) continue;
            auto named = named_location(info, number);
            ASSERT_TRUE(std::holds_alternative<NamedLocation>(named));
            // Compares with the byte that went in, so a number that led to another location with
            // the same content would still fail.
            EXPECT_EQ(std::get<NamedLocation>(named).location, pp);
        }
    struct Case {
        Model model;
        int location;
        const char* text;
    };
    // The CZ-1 shows number and label together, the others one of the two. A location without a
    // use falls back to its byte in hex, as 0x65 on the CZ-5000.
    for (const Case& c : {Case{Model::cz1, 8, "memory 9 (B1)"}, Case{Model::cz101, 0x24, "memory 5"},
                          Case{Model::cz230s, 0x60, "memory 96"}, Case{Model::cz5000, 0x0B, "preset PB4"},
                          Case{Model::cz1000, 0x42, "cartridge memory C3"}, Case{Model::cz101, 0x60, "edit buffer"},
                          Case{Model::cz5000, 0x65, "location 0x65"}})
        EXPECT_EQ(location_text(model_info(c.model), static_cast<std::uint8_t>(c.location)), c.text);
    // A model without presets gives an empty list, so callers can loop over it without asking
    // first.
    EXPECT_EQ(preset_locations_of(model_info(Model::cz230s)).size(), 96u);
    EXPECT_TRUE(preset_locations_of(model_info(Model::cz1)).empty());
}

}  // namespace
}  // namespace czlib::cz

namespace czlib::cz {
namespace {

// Each model's labels as its panel prints them: what a report shows for a
// location, and what a person may type for it (every spelling taken).
TEST(Models, EachModelsLabelsAreShownAndTypedAsItsPanelPrintsThem) {
    struct Case {
        Model model;
        int location;
        const char* shown;                       // location_text
        std::vector<std::string> typed;          // every spelling named_location takes for it
    };
    // On models with banks a label and a running number name the same place: 0x34 on the CZ-3000
    // is 0x20 + 20, and 20 = 8 x 2 + 4 gives C5, or 21 counted from 1. Presets work alike, PD8 and
    // P32 both being 0x1F on the CZ-5000. Letters are taken in either case, but what is shown is
    // in capitals.
    const Case cases[] = {
        {Model::cz1, 0x00, "memory 1 (A1)", {"1", "A1", "a1"}},
        {Model::cz1, 0x3F, "memory 64 (H8)", {"64", "H8"}},
        {Model::cz101, 0x24, "memory 5", {"5"}},
        {Model::cz101, 0x04, "preset P5", {"P5", "p5"}},
        {Model::cz101, 0x42, "cartridge memory C3", {"C3"}},
        {Model::cz3000, 0x20, "memory A1", {"A1", "1", "a1"}},
        {Model::cz3000, 0x34, "memory C5", {"C5", "21"}},
        {Model::cz5000, 0x3F, "memory D8", {"D8", "32"}},
        {Model::cz5000, 0x00, "preset PA1", {"PA1", "P1", "pa1"}},
        {Model::cz5000, 0x1F, "preset PD8", {"PD8", "P32"}},
        // The CZ-5000's cartridge: CA1-CD8, "C5" being a memory on its panel.
        {Model::cz5000, 0x40, "cartridge memory CA1", {"CA1", "ca1"}},
        {Model::cz5000, 0x5F, "cartridge memory CD8", {"CD8"}},
        {Model::cz5000, 0x34, "memory C5", {"C5"}},
        {Model::cz230s, 0x60, "memory 96", {"96"}},
        {Model::cz230s, 0x00, "preset P0", {"P0"}},
    };
    for (const Case& c : cases) {
        const ModelInfo& info = model_info(c.model);
        SCOPED_TRACE(std::string(info.name) + " " + c.shown);
        const auto pp = static_cast<std::uint8_t>(c.location);
        // Shown text carries the kind of location in words, so it is not itself one of the
        // spellings that can be typed.
        EXPECT_EQ(location_text(info, pp), c.shown);
        for (const std::string& typed : c.typed) {
            auto named = named_location(info, typed);
            ASSERT_TRUE(std::holds_alternative<NamedLocation>(named)) << typed << ": " << std::get<std::string>(named);
            EXPECT_EQ(std::get<NamedLocation>(named).location, pp) << typed;
        }
    }
    struct Range {
        Model model;
        const char* memories;
        const char* read_only;
    };
    // The CZ-1 has neither presets nor cartridge, so its read-only text is empty. The CZ-101 has
    // both, joined by a comma with the presets first, as the refusals quote them.
    for (const Range& r : {Range{Model::cz1, "1 to 64", ""}, Range{Model::cz101, "1 to 16", "P1-P16 presets, C1-C16 cartridge"},
                           Range{Model::cz3000, "A1 to D8", "PA1-PD8 presets"}, Range{Model::cz230s, "96 to 99", "P0-P95 presets"}}) {
        EXPECT_EQ(memory_range(model_info(r.model)), r.memories);
        EXPECT_EQ(read_only_ranges(model_info(r.model)), r.read_only);
    }
    // Refused where no panel has it: a CZ-5000's memories stop at D8, its presets at PD8.
    for (const char* refused : {"E1", "A9", "A0", "33", "PE1", "P33", "CA1"})
        EXPECT_TRUE(std::holds_alternative<std::string>(named_location(model_info(Model::cz3000), refused))) << refused;
    // Bank E would be the fifth, and 32 memories fill only four banks of eight. The refusal joins
    // the ends of a banked range with a hyphen, unlike the "A1 to D8" that memory_range gives for
    // the CZ-3000.
    EXPECT_EQ(std::get<std::string>(named_location(model_info(Model::cz5000), "E1")),
              "the CZ-5000 has memories A1-D8 (PA1-PD8 presets, CA1-CD8 cartridge), not 'E1'");
    // 0x5F - 0x40 = 31 = 8 x 3 + 7, so bank D, number 8. The tone name leaves out the C of the
    // panel's CD8, since CRT already says cartridge.
    EXPECT_EQ(location_tone_name(model_info(Model::cz5000), 0x5F), "CZ5000 CRT D8");
    EXPECT_EQ(std::get<std::string>(named_location(model_info(Model::cz1), "I1")),
              "the memory must be a whole number from 1 to 64 or A1 to H8, not 'I1'");
    EXPECT_EQ(location_tone_name(model_info(Model::cz5000), 0x34), "CZ5000 INT C5");
    EXPECT_EQ(location_tone_name(model_info(Model::cz3000), 0x0B), "CZ3000 PRE B4");
}

}  // namespace
}  // namespace czlib::cz
