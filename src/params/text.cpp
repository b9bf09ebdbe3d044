/*
 * Converts between item values and text, and reports how a tone's readings compare with a panel's
 * limits or with another tone. Typed text becomes a value in parse_value; in the other direction
 * decode turns a tone's bytes into a Reading, which format_reading or beyond_panel_text puts into
 * words. The functions that walk a whole tone go through items() in its order, so their results
 * come out in that order. They hold pointers to those items rather than copies. Nothing here
 * changes a tone.
 */
#include "params/text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

#include "core/printable.h"
#include "params/byte_map.h"
#include "params/panel_screen.h"
#include "params/tables.h"

namespace czlib {

namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// The sizes are compared first because std::equal takes its length from `a` alone and would read
// past a shorter `b`.
bool same_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts matter: std::tolower is undefined for a negative char other than EOF.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

Parsed not_a_value(const Item& item) { return Parsed{false, {}, item.label + " takes " + range_text(item)}; }

// The text is not trimmed, so spaces inside or outside quotes count as part of the name. The size
// test keeps a lone quote from serving as both the opening and the closing one.
Parsed parse_name(std::string_view text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    if (std::string reason = name_refusal(text); !reason.empty()) return Parsed{false, {}, reason};
    std::string name(text);
    // resize would also cut a longer text silently, so a refusal has to come before it.
    name.resize(name_length, ' ');
    return Parsed{true, Value{0, name}, {}};
}

// Two digits are a minimum, not a limit: 12 gives 0x0C and 49152 gives 0xC000.
std::string hex(int number) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(number));
    return text;
}

}  // namespace

Parsed parse_value(const Item& item, std::string_view text) {
    if (item.field == Field::name) return parse_name(text);
    text = trimmed(text);
    // Named values come before numbers. The text at index i stands for low + i, so with a low of 1
    // the text at index 2 gives 3.
    for (std::size_t i = 0; i < item.value_texts.size(); ++i)
        if (same_ignoring_case(text, item.value_texts[i]))
            return Parsed{true, Value{item.low + static_cast<int>(i), {}}, {}};
    // A range of 0-3 has four values, and four texts satisfy 4 > 3. Digits are then refused; with
    // fewer texts a number is still accepted.
    bool every_value_named = static_cast<int>(item.value_texts.size()) > item.high - item.low;
    if (every_value_named) return not_a_value(item);
    std::string_view digits = text;
    // std::from_chars takes a minus sign but no plus sign.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    int number = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // The end check refuses trailing characters, as in "12a"; a number too large for int comes
    // back as an error.
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size()) return not_a_value(item);
    if (number < item.low || number > item.high) return not_a_value(item);
    return Parsed{true, Value{number, {}}, {}};
}

std::string format_value(const Item& item, const Value& value) {
    if (item.field != Field::name) return format_number(item, value.number);
    std::string_view name = value.name;
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    std::string text = "\"";
    for (char c : name) {
        auto code = static_cast<unsigned char>(c);
        // A quote or backslash inside the name is escaped as well, so neither can be mistaken for
        // the closing quote or the start of an escape. Code 10 becomes \x0A, with substr dropping
        // the "0x" that hex puts in front.
        if (is_printable(code) && c != '\\' && c != '"')
            text += c;
        else
            text += "\\x" + hex(code).substr(2);
    }
    return text + "\"";
}

// The level a byte kept on an end step would show on any other step.
std::string kept_level(const Item& item, const Reading& reading) {
    return std::to_string(envelope_level_shown(item.module, reading.raw));
}

// The order of the tests matters. Without a shown value there is nothing to format but the raw
// bits, and a level that is not played gets its own note instead of the unreachable mark.
std::string format_reading(const Item& item, const Reading& reading) {
    if (!reading.shown) return "raw " + hex(reading.raw) + " (unreachable)";
    std::string text = format_value(item, reading.value);
    if (!reading.played) return text + " (holds " + kept_level(item, reading) + ", not played)";
    return reading.reachable ? text : text + " (unreachable)";
}

std::vector<Listing> list_items(const Tone& tone) {
    std::vector<Listing> listing;
    for (const Item& item : items())
        listing.push_back({&item, range_text(item), format_reading(item, decode(tone, item))});
    return listing;
}

// A reading that is shown, played and in range is not counted here even when its `reachable` is
// false.
bool reading_beyond_panel(const Item& item, const Reading& reading) {
    if (item.field == Field::name) return false;
    bool in_range = reading.value.number >= item.low && reading.value.number <= item.high;
    return !reading.shown || !in_range || !reading.played;
}

std::vector<BeyondPanel> beyond_panel(const Tone& tone, const Item& item) {
    std::vector<BeyondPanel> found;
    if (item.field == Field::name) return found;
    Reading reading = decode(tone, item);
    if (reading_beyond_panel(item, reading)) found.push_back({&item, reading});
    if (item.field != Field::rate) return found;
    // An empty result means there is no panel flag to hold the tone to, so no flag entry is made.
    const std::optional<bool> falls = panel_fall_flag(tone, item.line, item.module, item.step);
    const bool held = (tone[byte_map::rate_byte(item.line, item.module, item.step)] & byte_map::fall_bit) != 0;
    // The entry stores the flag as held, not as the panel would set it: held clear where the panel
    // sets it gives false.
    if (falls && *falls != held) found.push_back({&item, reading, held});
    return found;
}

// Bit n of the flags stands for the item at index n of items(). An item the screen fails to flag
// is never reported, while one flagged needlessly costs a decode and adds nothing.
std::vector<BeyondPanel> beyond_panel(const Tone& tone) {
    std::vector<BeyondPanel> found;
    const ItemFlags flagged = items_beyond_panel(tone);
    if (flagged.none()) return found;
    const std::span<const Item> all = items();
    for (std::size_t place = 0; place < all.size(); ++place) {
        if (!flagged.test(place)) continue;
        std::vector<BeyondPanel> in_item = beyond_panel(tone, all[place]);
        found.insert(found.end(), in_item.begin(), in_item.end());
    }
    return found;
}

std::string running_label(const Item& item) {
    std::string label = item.label;
    for (std::size_t at = 0; at < label.size(); ++at) {
        bool word_start = at == 0 || label[at - 1] == ' ';
        bool next_lower = at + 1 < label.size() && std::islower(static_cast<unsigned char>(label[at + 1]));
        // Only a first letter followed by a lower-case one changes, so "DCO" stays as it is.
        // Looking ahead works in place because the next character has not been altered yet.
        if (word_start && next_lower) label[at] = static_cast<char>(std::tolower(static_cast<unsigned char>(label[at])));
    }
    return label;
}

std::string beyond_panel_text(const BeyondPanel& beyond) {
    const std::string label = running_label(*beyond.item);
    // Tested first because a flag entry also carries the rate's reading, which would otherwise be
    // described instead.
    if (beyond.fall_flag) {
        // Cuts the label before "rate" and names the step: "DCA 1 env rate 2" becomes "DCA 1 env
        // step 2".
        const std::string step = label.substr(0, label.rfind("rate")) + "step " + std::to_string(beyond.item->step);
        return step + (*beyond.fall_flag ? " fall flag set, level not falling (a panel clears it)"
                                         : " fall flag clear, level falling (a panel sets it)");
    }
    if (!beyond.reading.played)
        return label + " holds " + kept_level(*beyond.item, beyond.reading) + " at the end step, not played (the panel writes 0)";
    std::string value = beyond.reading.shown ? std::to_string(beyond.reading.value.number) : "raw " + hex(beyond.reading.raw);
    return label + " " + value + " (the panel sets " + range_text(*beyond.item) + ")";
}

// Compares decoded readings rather than bytes. unshown_changes relies on an empty result to tell
// that no item sees a difference.
std::vector<Difference> compare(const Tone& a, const Tone& b) {
    std::vector<Difference> differences;
    for (const Item& item : items()) {
        Reading in_a = decode(a, item);
        Reading in_b = decode(b, item);
        if (!(in_a == in_b)) differences.push_back({&item, in_a, in_b});
    }
    return differences;
}

}  // namespace czlib
