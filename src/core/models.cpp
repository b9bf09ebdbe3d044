/*
 * Answers questions about a CZ model from one constant table: which codes it answers, what a
 * location holds and how that location is written for a person. Lookups by enum or script name
 * yield a ModelInfo or Model, and the remaining functions work from that entry's memory blocks.
 * Labels and numbers are derived from a location's offset in its block, and named_location turns
 * typed text back into a location. Callers apply reached_location first where a model ignores a
 * location bit, since the other functions take the location as reached.
 */
#include "core/models.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <stdexcept>
#include <utility>

#include "core/cz_models.h"
#include "core/shown_name.h"
#include "core/tone.h"
#include "core/wire.h"

namespace czlib::cz {

namespace {

constexpr std::uint8_t cz1_codes[] = {send_request_101, send_request, send_request_operation,
                                      take_request_101, take_request, take_request_operation};
// The CZ-101 and 1000 also take 0x19, and 0x40-0x42 as one-way messages that get no answer.
constexpr std::uint8_t cz101_codes[] = {send_request_101, 0x19, take_request_101, 0x40, 0x41, 0x42};
constexpr std::uint8_t tone_codes_101[] = {send_request_101, take_request_101};

constexpr MemoryBlock cz1_memories{.first = 0x00, .count = memory_locations, .banks_of_eight = true};
constexpr MemoryBlock cz101_memories{.first = cz101_internal_first, .count = cz101_internal_memories};
constexpr MemoryBlock cz101_presets{.first = 0x00, .count = 16, .prefix = "P"};
constexpr MemoryBlock cz101_cartridge{.first = 0x40, .count = 16, .prefix = "C"};
constexpr MemoryBlock cz5000_memories{.first = cz101_internal_first, .count = 32, .banks_of_eight = true};
constexpr MemoryBlock cz5000_presets{.first = 0x00, .count = 32, .prefix = "P", .banks_of_eight = true};
// The CZ-5000's cartridge slot, which owners report reading: cartridge A1-D8.
constexpr MemoryBlock cz5000_cartridge{.first = 0x40, .count = 32, .prefix = "C", .banks_of_eight = true};
// 0x60 is 96, so here the panel number equals the location itself: 0x60-0x63 read 96-99. The
// presets below end at 0x5F, right before them.
constexpr MemoryBlock cz230s_memories{.first = 0x60, .count = 4, .first_number = 96};
constexpr MemoryBlock cz230s_presets{.first = 0x00, .count = 96, .prefix = "P", .first_number = 0};

// The CZ-101 and CZ-1000 share every field but the names and the panel setting. voices is left at
// its default of 8.
constexpr ModelInfo cz101_family(Model model, std::string_view name, std::string_view script_name,
                                 std::string_view panel_setting = {}) {
    return {.model = model,
            .name = name,
            .script_name = script_name,
            .tone_form = ToneForm::unnamed,
            .codes = cz101_codes,
            .memories = cz101_memories,
            .presets = cz101_presets,
            .cartridge = cz101_cartridge,
            .edit_buffer = edit_buffer,
            .names = false,
            .operation_memories = false,
            .ignores_location_bit_4 = true,
            .panel_setting = panel_setting,
            .tone_data_setting = false};
}

// Unlike the CZ-101 family, these blocks hold 32 locations, so bit 4 of a location counts:
// dropping it would fold presets 0x10-0x1F onto 0x00-0x0F.
constexpr ModelInfo cz5000_family(Model model, std::string_view name, std::string_view script_name,
                                  std::optional<MemoryBlock> cartridge = std::nullopt, std::string_view panel_setting = {}) {
    return {.model = model,
            .name = name,
            .script_name = script_name,
            .tone_form = ToneForm::unnamed,
            .codes = tone_codes_101,
            .memories = cz5000_memories,
            .presets = cz5000_presets,
            .cartridge = cartridge,
            .edit_buffer = edit_buffer,
            .names = false,
            .operation_memories = false,
            .ignores_location_bit_4 = false,
            .panel_setting = panel_setting,
            .tone_data_setting = false,
            .voices = 16};
}

// Entries are found by their model or script_name, not by index, so their order only shows in
// models() and in the list of script names. The CZ-1 has to stay first, as the header promises.
constexpr ModelInfo the_models[] = {
    {.model = Model::cz1,
     .name = "CZ-1",
     .script_name = "cz1",
     .tone_form = ToneForm::named,
     .codes = cz1_codes,
     .memories = cz1_memories,
     .presets = std::nullopt,
     .cartridge = std::nullopt,
     .edit_buffer = edit_buffer,
     .memories_by_number = true,
     .names = true,
     .operation_memories = true,
     .ignores_location_bit_4 = false,
     .offers_panel_tones = true,
     .tone_data_setting = true,
     .voices = 16},
    cz101_family(Model::cz101, "CZ-101", "cz101", "SOLO off"),  // owners: SOLO changes its MIDI mode
    cz101_family(Model::cz1000, "CZ-1000", "cz1000"),
    cz5000_family(Model::cz3000, "CZ-3000", "cz3000"),
    cz5000_family(Model::cz5000, "CZ-5000", "cz5000", cz5000_cartridge, "NORMAL mode"),  // owners: it answers only in NORMAL mode
    {.model = Model::cz230s,
     .name = "CZ-230S",
     .script_name = "cz230s",
     .tone_form = ToneForm::unnamed,
     .codes = tone_codes_101,
     .memories = cz230s_memories,
     .presets = cz230s_presets,
     .cartridge = std::nullopt,
     .edit_buffer = std::nullopt,  // 0x60 is user memory 96
     .names = false,
     .operation_memories = false,
     .ignores_location_bit_4 = false,
     .tone_data_setting = false},
};

constexpr std::uint8_t location_bit_4 = 0x10;

}  // namespace

std::span<const ModelInfo> models() { return the_models; }

// The throw is reached only when a model is added to the enum without a row in safe_exchanges.
const SafeExchange& safe_exchange(Model model) {
    for (const SafeExchange& row : safe_exchanges)
        if (row.model == model) return row;
    throw std::logic_error("a model without a row in the table of safe exchanges");
}

// An unreported model is treated like one that crashes: the CZ-3000 and CZ-230S go stepwise along
// with the CZ-1000.
ExchangeForm byte_port_form(Model model) {
    return safe_exchange(model).combined == CombinedReport::works ? ExchangeForm::combined : ExchangeForm::stepwise;
}

// The reference points into the constant table, so it stays valid for the whole run. A new Model
// value needs an entry there, or this throws.
const ModelInfo& model_info(Model model) {
    for (const ModelInfo& info : the_models)
        if (info.model == model) return info;
    throw std::logic_error("a model without an entry in the table");
}

// The match is exact, case included: "cz101" is found, "CZ101" is not.
std::optional<Model> model_named(std::string_view script_name) {
    for (const ModelInfo& info : the_models)
        if (info.script_name == script_name) return info.model;
    return std::nullopt;
}

std::string model_script_names() {
    std::string names;
    for (const ModelInfo& info : the_models) {
        if (!names.empty()) names += ", ";
        names += info.script_name;
    }
    return names;
}

bool answers_code(const ModelInfo& info, std::uint8_t code) {
    for (std::uint8_t answered : info.codes)
        if (answered == code) return true;
    return false;
}

// Bit 4 is cleared wherever it stands, not only among the memories: on a CZ-101, 0x35 becomes 0x25
// and 0x55 becomes 0x45.
std::uint8_t reached_location(const ModelInfo& info, std::uint8_t location) {
    return info.ignores_location_bit_4 ? static_cast<std::uint8_t>(location & ~location_bit_4) : location;
}

// Takes the location as reached. On a CZ-101, 0x55 has to become 0x45 first to be seen as a
// cartridge memory. The first block that holds the location decides, and the edit buffer comes
// last.
LocationUse location_use(const ModelInfo& info, std::uint8_t location) {
    if (info.memories.holds(location)) return LocationUse::memory;
    if (info.presets && info.presets->holds(location)) return LocationUse::preset;
    if (info.cartridge && info.cartridge->holds(location)) return LocationUse::cartridge;
    if (info.edit_buffer && *info.edit_buffer == location) return LocationUse::edit_buffer;
    return LocationUse::none;
}

// The block must hold the location, since the offset is not checked here. On a CZ-230S, 0x62 has
// offset 2 and reads 96 + 2, "98"; CZ-5000 preset 0x08 has offset 8, the first of the second bank,
// and reads "PB1".
std::string panel_label(const MemoryBlock& block, std::uint8_t location) {
    int offset = location - block.first;
    if (block.banks_of_eight) return std::string(block.prefix) + memory_label(offset);
    return std::string(block.prefix) + std::to_string(block.first_number + offset);
}

std::string location_label(const ModelInfo& info, std::uint8_t location) {
    // The memories are wrapped in an optional so that one loop can go through all three blocks.
    // The edit buffer is in none of them and gets an empty label.
    for (const std::optional<MemoryBlock>& block : {std::optional<MemoryBlock>(info.memories), info.presets, info.cartridge})
        if (block && block->holds(location)) return panel_label(*block, location);
    return {};
}

std::optional<int> memory_position(const ModelInfo& info, std::uint8_t location) {
    if (!info.memories.holds(location)) return std::nullopt;
    return location - info.memories.first;
}

namespace {

// The order follows the offsets, so the entry at index n is the location whose memory_position is
// n when the block is the model's memories.
std::vector<std::uint8_t> locations_in(const MemoryBlock& block) {
    std::vector<std::uint8_t> locations;
    for (int offset = 0; offset < block.count; ++offset) locations.push_back(static_cast<std::uint8_t>(block.first + offset));
    return locations;
}

}  // namespace

std::vector<std::uint8_t> memory_locations_of(const ModelInfo& info) { return locations_in(info.memories); }

std::vector<std::uint8_t> preset_locations_of(const ModelInfo& info) {
    return info.presets ? locations_in(*info.presets) : std::vector<std::uint8_t>{};
}

std::vector<std::uint8_t> cartridge_locations_of(const ModelInfo& info) {
    return info.cartridge ? locations_in(*info.cartridge) : std::vector<std::uint8_t>{};
}

std::string location_number(const ModelInfo& info, std::uint8_t location) {
    // The CZ-1's memories are typed 1-64, as every screen and verb has always numbered them.
    if (info.memories_by_number && info.memories.holds(location)) return std::to_string(location - info.memories.first + 1);
    return location_label(info, location);
}

// The last location is first + count - 1: for the CZ-230S 0x60 + 4 - 1 = 0x63, which gives "96 to
// 99".
std::string memory_range(const ModelInfo& info, std::string_view between) {
    return location_number(info, info.memories.first) + std::string(between) +
           location_number(info, static_cast<std::uint8_t>(info.memories.first + info.memories.count - 1));
}

std::string location_text(const ModelInfo& info, std::uint8_t location) {
    const std::string number = location_number(info, location);
    switch (location_use(info, location)) {
    case LocationUse::memory: {
        const std::string label = location_label(info, location);
        // The label is added only where it differs from the typed number: CZ-1 location 0x08 gives
        // "memory 9 (B1)", while a CZ-5000 memory has "A1" for both and shows it once.
        return "memory " + number + (label != number ? " (" + label + ")" : "");
    }
    case LocationUse::preset: return "preset " + number;
    case LocationUse::cartridge: return "cartridge memory " + number;
    case LocationUse::edit_buffer: return "edit buffer";
    case LocationUse::none: break;
    }
    return "location " + hex_byte(location);
}

std::string block_range(const MemoryBlock& block, std::string_view between) {
    return panel_label(block, block.first) + std::string(between) +
           panel_label(block, static_cast<std::uint8_t>(block.first + block.count - 1));
}

std::string read_only_ranges(const ModelInfo& info) {
    std::string ranges;
    if (info.presets) ranges += block_range(*info.presets, "-") + " presets";
    // The comma is written only when presets came before it.
    if (info.cartridge) ranges += (ranges.empty() ? "" : ", ") + block_range(*info.cartridge, "-") + " cartridge";
    return ranges;
}

namespace {

// The number `digits` spells, or nothing when it is not decimal digits alone.
std::optional<int> whole_number(std::string_view digits) {
    int number = 0;
    // Four digits at most fit an int, so from_chars cannot overflow and its result needs no check.
    // Signs and spaces are refused, while leading zeros pass: "05" is 5.
    if (digits.empty() || digits.size() > 4 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::from_chars(digits.data(), digits.data() + digits.size(), number);
    return number;
}

// Undoes the numbering of panel_label: on a CZ-230S, 97 - 96 is offset 1, location 0x61. Banked
// blocks keep first_number at 1, so they can be typed by number as well.
std::optional<std::uint8_t> location_numbered(const MemoryBlock& block, int number) {
    int offset = number - block.first_number;
    if (offset < 0 || offset >= block.count) return std::nullopt;
    return static_cast<std::uint8_t>(block.first + offset);
}

}  // namespace

// Tries each block in turn on the upper-cased label, first by bank label and then by plain number,
// and returns the first match. If none fits, the result is a message listing what the model has.
// On a CZ-101, "c5" is no memory number and has no "P", so it reaches the cartridge block, where 5
// is offset 4, location 0x44. An empty label matches nothing and gets the message.
std::variant<NamedLocation, std::string> named_location(const ModelInfo& info, std::string_view label) {
    const std::string quoted = "'" + shown_name(label) + "'";
    std::string upper;
    // The cast matters because toupper is undefined for a negative char, which a byte above 0x7F
    // can be.
    for (char c : label) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The memories first, whose labels have no prefix: "C5" is a memory where the panel says so.
    const std::pair<std::optional<MemoryBlock>, LocationUse> blocks[] = {
        {info.memories, LocationUse::memory}, {info.presets, LocationUse::preset}, {info.cartridge, LocationUse::cartridge}};
    for (const auto& [block, use] : blocks) {
        // An empty prefix fits every text, so the memories are tried for any label.
        if (!block || !std::string_view(upper).starts_with(block->prefix)) continue;
        const std::string_view rest = std::string_view(upper).substr(block->prefix.size());
        if (block->banks_of_eight)
            for (int offset = 0; offset < block->count; ++offset)
                if (rest == memory_label(offset)) return NamedLocation{static_cast<std::uint8_t>(block->first + offset), use};
        // Banked blocks come here too when no bank label matched: "P32" on a CZ-5000 is offset 31,
        // location 0x1F, the same as "PD8".
        if (auto number = whole_number(rest))
            if (auto found = location_numbered(*block, *number)) return NamedLocation{*found, use};
    }
    // For the CZ-1 the message offers both ways of typing a memory, "1 to 64 or A1 to H8".
    if (info.memories_by_number)
        return "the memory must be a whole number from 1 to " + std::to_string(info.memories.count) + " or " +
               block_range(info.memories, " to ") + ", not " + quoted;
    // Labels with bank letters read best with a dash, and keep a refusal within a row: "A1-D8".
    std::string reason = "the " + std::string(info.name) + " has memories " +
                         block_range(info.memories, info.memories.banks_of_eight ? "-" : " to ");
    const std::string others = read_only_ranges(info);
    if (!others.empty()) reason += " (" + others + ")";
    return reason + ", not " + quoted;
}

// Builds the name from the upper-cased script name, a three-letter kind and a number or bank
// label. The longest possible, such as "CZ5000 LOC 255", has 14 characters, so it fits a
// 16-character tone name.
std::string location_tone_name(const ModelInfo& info, std::uint8_t location) {
    std::string model;
    for (char c : info.script_name) model += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string kind = "INT";
    std::string digits;
    // A block in banks of eight by its bank and number ("B4"), any other by its number from two digits.
    auto numbered = [&](const MemoryBlock& block) {
        if (block.banks_of_eight) return memory_label(location - block.first);
        std::string text = std::to_string(block.first_number + (location - block.first));
        return text.size() < 2 ? "0" + text : text;
    };
    if (info.memories.holds(location)) {
        // A model without an edit buffer, here only the CZ-230S, gets USR: its location 0x61
        // becomes "CZ230S USR 97".
        kind = info.edit_buffer ? "INT" : "USR";
        digits = numbered(info.memories);
    } else if (info.presets && info.presets->holds(location)) {
        kind = "PRE";
        digits = numbered(*info.presets);
    } else if (info.cartridge && info.cartridge->holds(location)) {
        kind = "CRT";
        digits = numbered(*info.cartridge);
    } else {
        // The edit buffer and locations with no use end up here, numbered by the location in
        // decimal rather than by a panel label.
        kind = "LOC";
        digits = std::to_string(location);
        if (digits.size() < 2) digits.insert(0, "0");
    }
    return model + " " + kind + " " + digits;
}

}  // namespace czlib::cz
