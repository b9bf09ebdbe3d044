#pragma once
// The models of the CZ family as a host meets them on the wire: the one home
// of what differs between them. Each entry says which codes the model
// answers, which locations hold what and how its panel numbers them, and how
// it takes an exchange. Everything that depends on the model asks here.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace czlib::cz {

enum class Model { cz1, cz101, cz1000, cz3000, cz5000, cz230s };

// How a model carries a tone: with its 16-byte name (144 bytes, codes
// 0x11/0x21, the CZ-1, which takes 0x10/0x20 too) or the 128 bytes alone.
enum class ToneForm { named, unnamed };

// How a download's go-ahead reaches the instrument: in the same message as
// the request, or only once its answer (7n 30) has come.
enum class ExchangeForm { combined, stepwise };

// A run of consecutive locations, as its panel numbers them: a prefix and
// banks of eight ("A1".."H8", "PA1".."PD8"), or a prefix and a first number
// ("P1", "C1", "96"). A block in banks of eight is typed by its number from 1
// too ("P32" for "PD8").
struct MemoryBlock {
    std::uint8_t first = 0;  // location pp of the first
    int count = 0;
    std::string_view prefix{};  // before the number: "P", "C" or nothing
    int first_number = 1;       // the panel's number of the first
    bool banks_of_eight = false;  // A1-H8 (after the prefix) instead of numbers

    bool holds(std::uint8_t location) const { return location >= first && location < first + count; }
};

struct ModelInfo {
    Model model;
    std::string_view name;         // "CZ-101"
    std::string_view script_name;  // "cz101", as typed after --instrument= or model=
    ToneForm tone_form;
    std::span<const std::uint8_t> codes;  // the request and upload codes it answers; any other gets no answer
    MemoryBlock memories;                 // writable: what pull, send and restore reach
    std::optional<MemoryBlock> presets;   // read only: answers 0x10, takes nothing
    std::optional<MemoryBlock> cartridge;  // read only, and answers only with a cartridge in
    std::optional<std::uint8_t> edit_buffer;  // the location that only plays a tone; none: every location stores
    // Its screens number its memories 1-64 (the label A1-H8 beside): the CZ-1.
    bool memories_by_number = false;
    bool names;
    bool operation_memories;
    bool ignores_location_bit_4;  // 0x30-0x3F reach 0x20-0x2F
    // With its tone data setting enabled, it offers the tone chosen on its
    // panel unasked (F0 44 00 00 7n 21 60), as only the CZ-1 is known to.
    bool offers_panel_tones = false;
    // A panel setting without which owners report it keeps silent or answers
    // otherwise: "NORMAL mode" (the CZ-5000), "SOLO off" (the CZ-101, whose
    // SOLO changes its MIDI mode); empty for none.
    std::string_view panel_setting{};
    // Its panel's SYSTEM EXCLUSIVE TONE DATA = ENA/DIS (DIS after power-on),
    // which keeps it silent to every request.
    bool tone_data_setting = false;
    int voices = 8;  // a note of a tone with two lines takes two
};

// What owners report of the combined form (the go-ahead sent with the request) on a model.
enum class CombinedReport {
    works,       // it answers it as it answers the stepwise one
    crashes,     // it stops answering, and may clear its memories or send garbage
    unreported,  // no owner reports on it
};

// The safe exchange of each model and where that knowledge comes from. A
// port of single bytes sends the combined form only where owners report that
// it works, the stepwise one (which every model takes) elsewhere; a USB MIDI
// port carries only the combined form, so a model reported to crash on it is
// warned of, asked about and read twice there.
struct SafeExchange {
    Model model;
    CombinedReport combined;
    std::string_view source;
};

inline constexpr SafeExchange safe_exchanges[] = {
    {Model::cz1, CombinedReport::works, "owners' mailing-list reports of requests written by hand: it answers the combined form"},
    {Model::cz101, CombinedReport::works, "owners' mailing-list reports: it answers the combined form"},
    {Model::cz1000, CombinedReport::crashes,
     "one owner's mailing-list report: the combined form crashes it, sometimes clearing its memories or returning garbage"},
    {Model::cz3000, CombinedReport::unreported, "no owner reports on the combined form"},
    {Model::cz5000, CombinedReport::works, "owners' mailing-list reports: it answers the combined form"},
    {Model::cz230s, CombinedReport::unreported, "no owner reports on the combined form (the CZ-101's generation)"},
};

const SafeExchange& safe_exchange(Model model);
// The form a port of single bytes uses with the model: the combined one only where it is reported to work.
ExchangeForm byte_port_form(Model model);

// Every model, the CZ-1 first.
std::span<const ModelInfo> models();
const ModelInfo& model_info(Model model);
// The model whose script name is `script_name`; nothing for no model.
std::optional<Model> model_named(std::string_view script_name);
// "cz1, cz101, ...", for a message that lists the choices.
std::string model_script_names();

bool answers_code(const ModelInfo& info, std::uint8_t code);
// The location a request for `location` reaches on the model.
std::uint8_t reached_location(const ModelInfo& info, std::uint8_t location);

// What a location (as reached) is on a model.
enum class LocationUse { none, memory, preset, cartridge, edit_buffer };
LocationUse location_use(const ModelInfo& info, std::uint8_t location);

// The panel's label of `location` in `block` ("A1", "16", "P5"); the block holds it.
std::string panel_label(const MemoryBlock& block, std::uint8_t location);

// The first and the last label of `block` with `between` them: "1 to 16", "P1-P16".
std::string block_range(const MemoryBlock& block, std::string_view between);

// The read-only locations a model has, for a person: "P1-P16 presets, C1-C16
// cartridge"; empty for a model with none.
std::string read_only_ranges(const ModelInfo& info);

// The label a person reads for `location` (as reached) on the model: a
// memory, a preset or a cartridge memory as its panel numbers them; empty
// for a location that holds none of them.
std::string location_label(const ModelInfo& info, std::uint8_t location);

// The locations of the model's writable memories, in the panel's order.
std::vector<std::uint8_t> memory_locations_of(const ModelInfo& info);

// The locations of the model's presets, in the panel's order; none where it has none.
std::vector<std::uint8_t> preset_locations_of(const ModelInfo& info);
// The locations of the model's cartridge memories, in the panel's order; none without a slot.
std::vector<std::uint8_t> cartridge_locations_of(const ModelInfo& info);

// The place of `location` among the model's writable memories (0 for the
// first), which is also its entry in the name table; none for another location.
std::optional<int> memory_position(const ModelInfo& info, std::uint8_t location);

// A location as a person names it on the command line or at a prompt.
struct NamedLocation {
    std::uint8_t location;
    LocationUse use;  // memory, preset or cartridge
};

// Reads `label`: a writable memory by its panel's label or number ("5"; "C5"
// or "21" on a CZ-5000; "B1" or "9" on the CZ-1), a preset ("P5", "PA1"), a
// cartridge memory ("C5", "CA1"); a memory's label first, as its panel reads
// it. Otherwise the reason it names nothing the model has, for a person,
// naming the model and its range ("the CZ-101 has memories 1 to 16 (P1-P16
// presets, C1-C16 cartridge), not '17'").
std::variant<NamedLocation, std::string> named_location(const ModelInfo& info, std::string_view label);

// What a person types for `location` (as reached), as named_location reads
// it back: on the CZ-1 the memory's number 1-64, elsewhere its panel's label
// ("5", "96", "P5", "C5", "A1", "PA1"); empty for a location that holds none of them.
std::string location_number(const ModelInfo& info, std::uint8_t location);

// The model's writable memories as typed: "1 to 64", "1 to 16", "A1 to D8", "96 to 99"
// (`between` in the middle).
std::string memory_range(const ModelInfo& info, std::string_view between = " to ");

// `location` (as reached) as a report names it: "memory 9 (B1)" on the CZ-1,
// "memory 5", "memory A1", "memory 96", "preset P5", "preset PA1",
// "cartridge memory C5", "edit buffer".
std::string location_text(const ModelInfo& info, std::uint8_t location);

// The name given to a tone that came with none, from where it came: the
// model and the location ("CZ101 INT 05", "CZ5000 PRE B4", "CZ101 CRT 03",
// "CZ230S USR 96"); at most 16 characters.
std::string location_tone_name(const ModelInfo& info, std::uint8_t location);

}  // namespace czlib::cz
