#pragma once
// Items as text, for the scripting verb, the editor and the diff: a value
// read from what a player types, a value or a reading written out, the list
// of all items with their ranges, and the items two tones differ in.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "params/items.h"

namespace czlib {

struct Parsed {
    bool ok = true;
    Value value;
    std::string reason;  // why the text is no value of the item
};

// Reads a value as a player types it: "12", "+1", "1+2'", "ring", "none",
// "SOFT PAD" or "\"SOFT PAD\"" for the name (padded to 16 with spaces).
Parsed parse_value(const Item& item, std::string_view text);

// A value as parse_value reads it back; the name in double quotes, trailing
// spaces dropped, codes outside printable ASCII as \xNN.
std::string format_value(const Item& item, const Value& value);

// A reading as text: the value, marked "(unreachable)" where the panel could
// not have stored it; "raw 0x0C (unreachable)" where the bits mean no value;
// "0 (holds 50, not played)" for a level kept on an end step.
std::string format_reading(const Item& item, const Reading& reading);

struct Listing {
    const Item* item;
    std::string range;    // range_text
    std::string current;  // format_reading of the tone's value
};

// Every item with its range and its meaning in `tone`.
std::vector<Listing> list_items(const Tone& tone);

// An item whose value in a tone lies beyond what any panel sets: a number
// outside the item's range (a vibrato depth of 255), bits that mean no
// panel value at all (a waveform code C000), a level kept on an end step
// (where the panel writes 0; it is not played), or, for a rate, a fall flag
// the panel would not set there (items.h `panel_fall_flag`). The name is
// not one of them.
struct BeyondPanel {
    const Item* item;
    Reading reading;
    std::optional<bool> fall_flag = {};  // for a rate: the flag as held, when the panel sets the other
};

// Every such item of `tone`, in item order. Only the items the screen of
// params/panel_screen.h finds are decoded.
std::vector<BeyondPanel> beyond_panel(const Tone& tone);

// What `item` of `tone` holds beyond the panel: nothing, its value, or for
// a rate its value, its fall flag or both.
std::vector<BeyondPanel> beyond_panel(const Tone& tone, const Item& item);

// Whether a reading of `item` lies beyond the panel (its fall flag aside).
bool reading_beyond_panel(const Item& item, const Reading& reading);

// "vibrato depth 255 (the panel sets 0-99)", "DCO 1 first waveform raw
// 0xC000 (the panel sets 1-8)", "DCA 1 env step 2 fall flag clear, level
// falling (a panel sets it)", "DCA 1 env level 8 holds 50 at the end step,
// not played (the panel writes 0)".
std::string beyond_panel_text(const BeyondPanel& beyond);

// An item's label in running text: "Vibrato Depth" as "vibrato depth", "DCO" kept.
std::string running_label(const Item& item);

struct Difference {
    const Item* item;
    Reading a;
    Reading b;
};

// The items whose readings differ between two tones, in item order.
// Bytes no item shows (companions) are not compared.
std::vector<Difference> compare(const Tone& a, const Tone& b);

}  // namespace czlib
