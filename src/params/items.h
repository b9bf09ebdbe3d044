#pragma once
// Errors: a refused edit comes back as an Outcome with its reason; reading
// never fails; an item id that names no item is a logic error (thrown).
//
// Every parameter a player sees on the instrument's panel, as one table of
// items, each read from a tone (decode) and written into it (encode) the
// way the instrument itself does: the shown byte together with every
// companion byte and flag the instrument derives from it. Bytes an edit does
// not concern keep exactly what they held, so values only system exclusive
// can set survive until that very item is changed.
//
// Script names, one scheme throughout (L is the line, 1 or 2; S a step 1-8):
//   line, octave                      line select, octave
//   detune.sign .octave .note .fine   detune
//   vibrato.wave .delay .rate .depth  vibrato
//   dcoL.wave1, dcoL.wave2            first and second waveform
//   mod1                              modulation (the instrument has one, kept with line 1)
//   dcaL.keyfollow, dcwL.keyfollow    key follow
//   dcaL.level                        line level
//   velocityL.amp .wave .pitch        velocities
//   dcoL.rateS dcoL.levelS dcoL.sustain dcoL.end   pitch envelope (likewise dcwL., dcaL.)
//   name                              the 16-character name
//
// Panel rules this layer keeps (the instrument's own, or decided here where
// nothing documents the instrument):
// - Modulation can be set to ring or noise only in the 1+1' and 1+2' modes;
//   choosing line 1 or 2 keeps it, unplayed, as the instrument does, so it
//   sounds again when two lines do.
// - At most one of a line's two waveforms is 6-8 (resonance): choosing a
//   second one is refused, as the panel ignores that key.
// - One sustain step at most: SUS on the end step is refused; END on the
//   sustain step is taken and the step keeps its sustain bit (the engine
//   falls to 0 there all the same). Sustain "none" clears them all.
// - `end` and `sustain` are set to a step, not toggled: setting the step
//   they already have changes nothing.
// - The end step's level is 0 on the panel: only 0 can be set there. A level
//   the byte keeps there (END set on a step leaves it) is not played; it
//   reads as the analysis screen shows it, 0 or 99 for 127, marked so.
// - Fall flags are recomputed for the steps before the end step after every
//   rate, level, END or SUS change; from the end step on they stay as found.
// - Setting an item to the value it already shows, where the panel could
//   have stored it, leaves the tone untouched (companions included).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/tone.h"
#include "params/tables.h"

namespace czlib {

enum class Field : std::uint8_t {
    line_select,
    octave,
    detune_sign,
    detune_octave,
    detune_note,
    detune_fine,
    vibrato_wave,
    vibrato_delay,
    vibrato_rate,
    vibrato_depth,
    first_wave,
    second_wave,
    modulation,
    key_follow,  // module dca or dcw
    line_level,
    velocity,  // module dca (amp), dcw (wave), dco (pitch)
    rate,
    level,
    sustain,  // 0 none, 1-8
    end,
    name,
};

// An item inside the program: what it is and, for the items of a line, the
// line (1 or 2), the module and the step. Script names are for text coming
// in or going out.
struct ItemId {
    Field field = Field::name;
    int line = 0;                 // 1 or 2 for the items of a line (the modulation is line 1's)
    Module module = Module::dco;  // for key follow, velocity and envelope items
    int step = 0;                 // 1-8 for envelope rates and levels
    bool operator==(const ItemId&) const = default;
};

struct Item {
    std::string script = {};  // the stable name scripts use
    std::string label = {};   // the name a screen shows
    Field field = Field::name;
    int line = 0;                // 1 or 2 for the items of a line, 0 otherwise
    Module module = Module::dco; // for key follow, velocity and envelope items
    int step = 0;                // 1-8 for envelope rates and levels
    int low = 0;                 // the values the panel offers, low-high
    int high = 0;
    // Texts of the values from `low` on, where the panel names them ("1+1'",
    // "ring", "none"). An item whose every value has a text takes only texts.
    std::vector<std::string> value_texts = {};
    bool signed_numbers = false;  // shown with a sign: "+1", "0", "-1"
    ItemId id() const { return {field, line, module, step}; }
};

struct Value {
    int number = 0;    // every item but the name
    std::string name;  // the name item: 16 character codes
    bool operator==(const Value&) const = default;
};

// An item as a tone holds it.
struct Reading {
    Value value;            // what the panel and the analysis screen show, when `shown`
    bool shown = true;      // false: the stored bits mean no panel value (the analysis screen prints nothing)
    bool reachable = true;  // false: the panel could not have stored this (a rate of 106, two sustain steps)
    // When not shown: the item's stored bits in their places in the byte or
    // word; for a sustain, bit i for each step i + 1 marked. When not played:
    // the level's 7 bits.
    int raw = 0;
    // false: the item holds a value the instrument keeps but does not play
    // (a level on an end step, params/played.h).
    bool played = true;
    bool operator==(const Reading&) const = default;
};

// What an edit that the panel can refuse gives back.
struct Outcome {
    bool ok = true;
    std::string reason;  // why not, in the player's terms
};

// All items, in the order of the analysis screen and the panel.
std::span<const Item> items();

// The item with this script name, or null.
const Item* find_item(std::string_view script);

// The item `id` names; std::logic_error when none does.
const Item& item_of(const ItemId& id);

// The item's value as the tone holds it; never fails, whatever the bytes.
Reading decode(const Tone& tone, const Item& item);
Reading decode(const Tone& tone, const ItemId& id);

// Sets the item to `value` as the panel does, companions and flags
// included; a refused value leaves the tone untouched.
Outcome encode(Tone& tone, const Item& item, const Value& value);

// The fall flag the panel gives step `step` of an envelope, as it recomputes
// them: set where the step's level is below the one before (step 1 compares
// with 0); nothing from the end step on, where it leaves what it finds.
std::optional<bool> panel_fall_flag(const Tone& tone, int line, Module module, int step);

// The same for all eight steps of an envelope at once: the steps before the
// end step carry a flag (`flagged` of them, from step 1); bit s - 1 of
// `falling` is set where step s falls.
struct PanelFallFlags {
    int flagged = 0;
    std::uint8_t falling = 0;
};
PanelFallFlags panel_fall_flags(const Tone& tone, int line, Module module);

// The rule of both, on an envelope's end step (1-16) and its eight level
// bytes, step 1 first.
inline PanelFallFlags panel_fall_flags(int end_step, const std::array<std::uint8_t, byte_map::steps>& levels) {
    PanelFallFlags flags;
    flags.flagged = (end_step > byte_map::steps ? byte_map::steps + 1 : end_step) - 1;
    int previous = 0;
    for (int step = 1; step <= flags.flagged; ++step) {
        const int level = levels[static_cast<std::size_t>(step - 1)] & byte_map::value_bits;
        if (level < previous) flags.falling = static_cast<std::uint8_t>(flags.falling | 1 << (step - 1));
        previous = level;
    }
    return flags;
}

// The one byte the item's reading depends on, where it depends on no other
// (a rate, a vibrato value, the end step); none for the waveforms, levels,
// sustain and name, whose readings take several bytes.
std::optional<std::size_t> sole_byte(const Item& item);

// The values the panel offers for the item, as text: "0-99", "none, 1-8",
// "1, 2, 1+1', 1+2'".
std::string range_text(const Item& item);

// A number of the item as the panel names it: "1+1'", "ring", "+1", "12".
std::string format_number(const Item& item, int number);

// Whether `character` is one the panel offers for names.
bool is_panel_name_character(std::uint8_t character);

// Why the panel could not store `name` (at most 16 of its characters), or
// empty when it could.
std::string name_refusal(std::string_view name);

}  // namespace czlib
