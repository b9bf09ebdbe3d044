/*
 * Builds the table of tone settings and translates each one between its bytes in a tone and what
 * the panel shows. A caller finds an Item by script name or by ItemId, then passes it to decode,
 * which gives a Reading, or to encode, which changes the tone and returns an Outcome. Both switch
 * on the item's field and hand waveforms and envelopes to helpers of their own. encode asks decode
 * for the present value first, so a reachable value that is already there leaves the bytes alone.
 * The only state kept is two static tables, built on first use; the tone belongs to the caller.
 */
#include "params/items.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

#include "core/cz_models.h"
#include "core/shown_name.h"
#include "params/played.h"

namespace czlib {

namespace {

using namespace byte_map;

// Indexed by the shown wave less 1, so wave 3 is stored as 0x20. decode searches the same table,
// and a byte outside it has no panel value.
constexpr std::array<std::uint8_t, 4> vibrato_wave_codes{0x08, 0x04, 0x20, 0x02};

// Both waveforms of a line share one window field, so only one of them at a time may be given this
// code.
constexpr int resonance_code = 6;
// Shown waveform 1-8 to its code; 6, 7 and 8 differ only in their window.
constexpr std::array<int, 9> wave_codes{0, 0, 1, 2, 4, 5, 6, 6, 6};

constexpr std::uint8_t modulation_and_mute_bits = modulation_bits | mute_bit;
// The position is the shown value. Three bits allow eight patterns; the five not listed here read
// as no panel value.
constexpr std::array<std::uint8_t, 3> modulation_codes{0x00, 0x20, 0x18};  // none, ring, noise

std::size_t end_byte_at(const Item& item) { return end_byte(item.line, item.module); }

// The step is passed apart from item.step because sustain and end items cover a whole envelope and
// are built without a step.
std::size_t rate_at(const Item& item, int step) { return rate_byte(item.line, item.module, step); }
std::size_t level_at(const Item& item, int step) { return level_byte(item.line, item.module, step); }

// The end step as played.h reads it, 0-based; 8 or more marks no step.
int end_index(const Tone& tone, const Item& item) { return end_step(tone, item.line, item.module) - 1; }

// Gathers the sustain flags into one number, bit 0 for step 1: flags on steps 1 and 3 give 5. That
// lets decode_envelope tell no flag, one flag and several apart.
int sustain_mask(const Tone& tone, const Item& item) {
    int mask = 0;
    for (int step = 1; step <= steps; ++step)
        if (tone[level_at(item, step)] & sustain_bit) mask |= 1 << (step - 1);
    return mask;
}

// Only the steps before the end step carry a flag the engine reads.
void refresh_fall_flags(Tone& tone, const Item& item) {
    // panel_fall_flag is worked out from the end step and the level bytes, not from the rate
    // bytes, so writing a flag here cannot change the answer for a later step.
    for (int step = 1; step <= steps; ++step) {
        const std::optional<bool> falls = panel_fall_flag(tone, item.line, item.module, step);
        // No answer means this step lies past the last flagged one, as do the steps after it.
        // Their bit 7 is left as it was.
        if (!falls) break;
        std::uint8_t& rate = tone[rate_at(item, step)];
        rate = static_cast<std::uint8_t>((rate & value_bits) | (*falls ? fall_bit : 0x00));
    }
}

// The high byte comes first here, unlike the vibrato companions, which store_little_endian writes
// low byte first.
std::uint16_t wave_word(const Tone& tone, const Item& item) {
    return static_cast<std::uint16_t>(tone[wave_high_byte(item.line)] << 8 | tone[wave_low_byte(item.line)]);
}

void store_wave_word(Tone& tone, const Item& item, std::uint16_t word) {
    tone[wave_high_byte(item.line)] = static_cast<std::uint8_t>(word >> 8);
    tone[wave_low_byte(item.line)] = static_cast<std::uint8_t>(word & 0xFF);
}

int first_code(std::uint16_t word) { return (word & first_code_bits) >> first_code_shift; }
int second_code(std::uint16_t word) { return (word & second_code_bits) >> second_code_shift; }
bool second_on(std::uint16_t word) { return (word & second_on_bit) != 0; }
int window(std::uint16_t word) { return (word & window_bits) >> window_shift; }

// The waveform 1-8 the screen shows for a code, or 0 where it shows none.
// Only the low two window bits tell 6, 7 and 8 apart on the screen.
int shown_wave(int code, std::uint16_t word) {
    switch (code) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 3;
    case 4: return 4;
    case 5: return 5;
    // Windows 1, 2 and 3 give 6, 7 and 8. Window 5 also gives 6, since 5 & 3 is 1, but decode_wave
    // then marks it unreachable. Windows 0 and 4 show nothing.
    case resonance_code: return (window(word) & 3) == 0 ? 0 : 5 + (window(word) & 3);
    // Codes 3 and 7 end here. Shown waveforms start at 1, so 0 is free to mean none.
    default: return 0;
    }
}

bool first_is_resonance(std::uint16_t word) { return first_code(word) == resonance_code; }
// While the second waveform is off its code bits do not count, even when they hold 6.
bool second_is_resonance(std::uint16_t word) { return second_on(word) && second_code(word) == resonance_code; }

void store_little_endian(Tone& tone, std::size_t at, std::uint16_t value) {
    tone[at] = static_cast<std::uint8_t>(value & 0xFF);
    tone[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::uint8_t low_nibble(std::uint8_t byte) { return byte & 0x0F; }
std::uint8_t high_nibble(std::uint8_t byte) { return byte >> 4; }
// The nibble is not masked, so callers must keep it within 0-15 or it would spill into the other
// half of the byte. encode's range check sees to that.
std::uint8_t with_low_nibble(std::uint8_t byte, int nibble) {
    return static_cast<std::uint8_t>((byte & 0xF0) | nibble);
}
std::uint8_t with_high_nibble(std::uint8_t byte, int nibble) {
    return static_cast<std::uint8_t>((byte & 0x0F) | nibble << 4);
}

// Values 2 and 3 are the two-line modes 1+1' and 1+2'.
bool dual_line(const Tone& tone) { return (tone[line_byte] & line_select_bits) >= 2; }

Reading shown_as(int number, bool reachable) { return Reading{Value{number, {}}, true, reachable, 0}; }
// The value stays at its default and must not be taken for a real 0: callers test shown first. raw
// keeps the stored bits for them to report.
Reading no_panel_value(int raw) { return Reading{Value{}, false, false, raw}; }

bool in_range(const Item& item, int number) { return number >= item.low && number <= item.high; }

// A number the panel shows, reachable when it is in the panel's range.
Reading ranged_number(const Item& item, int number) { return shown_as(number, in_range(item, number)); }

// A number the panel shows, reachable when it is in range and the panel
// would store exactly `stored` for it.
template <typename Store>
Reading panel_number(const Item& item, int number, int stored, Store store) {
    // Several stored bytes may show as the same number, and only the one that store returns counts
    // as reachable. The range test comes first so that store is not called with a number outside
    // the panel's range.
    return shown_as(number, in_range(item, number) && store(number) == stored);
}

struct VibratoBytes {
    std::size_t value;  // the shown value; its 16-bit companion follows
    // Works out the companion from the shown value, so whoever writes the value has to write the
    // companion too.
    std::uint16_t (*companion)(int);
};

// The default case answers for depth, so callers must pass only one of the three vibrato fields.
VibratoBytes vibrato_bytes(Field field) {
    switch (field) {
    case Field::vibrato_delay: return {vibrato_delay_byte, vibrato_delay_companion};
    case Field::vibrato_rate: return {vibrato_rate_byte, vibrato_rate_companion};
    default: return {vibrato_depth_byte, vibrato_depth_companion};
    }
}

Reading decode_wave(const Tone& tone, const Item& item) {
    std::uint16_t word = wave_word(tone, item);
    // encode_wave writes window 0 for plain waveforms and 1 to 3 for 6-8, so windows 4 to 7 cannot
    // come from a panel setting.
    bool window_by_panel = window(word) <= 3;
    if (item.field == Field::first_wave) {
        int shown = shown_wave(first_code(word), word);
        // raw keeps the code and window bits at their places in the word, not shifted down.
        if (shown == 0) return no_panel_value(word & (first_code_bits | window_bits));
        // A plain first waveform is reachable whatever the window holds; only 6-8 depend on it.
        return shown_as(shown, !first_is_resonance(word) || window_by_panel);
    }
    // Off shows as 0. Code bits left behind make it unreachable, because encode_wave clears them
    // together with the on bit.
    if (!second_on(word)) return shown_as(0, second_code(word) == 0);
    int shown = shown_wave(second_code(word), word);
    if (shown == 0) return no_panel_value(word & (second_code_bits | second_on_bit | window_bits));
    // When both waveforms hold code 6, the second is the one marked unreachable; the first is
    // judged by the window alone. This matches encode_wave, which refuses to set a second 6-8 on a
    // line.
    return shown_as(shown, !second_is_resonance(word) || (window_by_panel && !first_is_resonance(word)));
}

Reading decode_envelope(const Tone& tone, const Item& item) {
    int end = end_index(tone, item);
    switch (item.field) {
    case Field::rate: {
        // Bit 7 is masked off because it is the fall flag, which follows from the levels and is no
        // part of the shown rate.
        int rate = tone[rate_at(item, item.step)] & value_bits;
        return panel_number(item, envelope_rate_shown(item.module, rate), rate,
                            [&](int v) { return envelope_rate_byte(item.module, v); });
    }
    case Field::level: {
        int level = tone[level_at(item, item.step)] & value_bits;
        if (item.step - 1 == end) {
            // The engine falls to 0 there; the analysis screen shows 127 as 99.
            Reading reading = shown_as(level == 127 ? 99 : 0, level == 0);
            // A stored 64 on the end step shows as 0 but is neither reachable nor played, and raw
            // tells the caller that 64 is there.
            reading.played = level == 0;
            reading.raw = level;
            return reading;
        }
        return panel_number(item, envelope_level_shown(item.module, level), level,
                            [&](int v) { return envelope_level_byte(item.module, v); });
    }
    case Field::sustain: {
        int mask = sustain_mask(tone, item);
        if (mask == 0) return shown_as(0, true);
        // Removing the lowest set bit leaves something only when two or more flags are set: 5 & 4
        // is 4. A lone 4 gives 4 & 3, which is 0, and the loop below then stops at step 3. That
        // loop relies on exactly one bit being set.
        if ((mask & (mask - 1)) != 0) return no_panel_value(mask);  // bit i: step i + 1
        // The end step may keep it: END set on the sustain step leaves the bit.
        int step = 1;
        while ((mask >> (step - 1)) != 1) ++step;
        return shown_as(step, true);
    }
    default:
        // An index of 8 or more lies past the eight steps; raw then holds that index, still
        // counted from 0.
        if (end >= steps) return no_panel_value(end);
        return shown_as(end + 1, true);
    }
}

Outcome refused(std::string reason) { return Outcome{false, std::move(reason)}; }

// Changes one waveform in the line's word and keeps the shared window right for both. Setting the
// first waveform to 7 in a word of 0 gives code 6 << 13, or 0xC000, and window 2 << 6, or 0x80, so
// 0xC080 is stored. The word is written back only at the end, so a refusal leaves the tone
// unchanged.
Outcome encode_wave(Tone& tone, const Item& item, int shown) {
    std::uint16_t word = wave_word(tone, item);
    bool first = item.field == Field::first_wave;
    bool other_resonance = first ? second_is_resonance(word) : first_is_resonance(word);
    if (shown >= 6 && other_resonance) return refused("only one of a line's two waveforms can be 6-8");
    int code = wave_codes[static_cast<std::size_t>(shown)];
    if (first) {
        word = static_cast<std::uint16_t>((word & ~first_code_bits) | code << first_code_shift);
    } else {
        // The on bit is cleared with the code, so 0 leaves exactly what decode_wave calls
        // reachable. Waveform 1 also has code 0, and only the on bit tells it from off.
        word &= static_cast<std::uint16_t>(~(second_code_bits | second_on_bit));
        if (shown != 0) word = static_cast<std::uint16_t>(word | code << second_code_shift | second_on_bit);
    }
    // Waveforms 6-8 need their window, 1 to 3. A plain waveform clears it, except when the other
    // waveform is 6-8: clearing it then would take away the number that one shows.
    if (shown >= 6)
        word = static_cast<std::uint16_t>((word & ~window_bits) | (shown - 5) << window_shift);
    else if (!other_resonance)
        word &= static_cast<std::uint16_t>(~window_bits);
    store_wave_word(tone, item, word);
    return {};
}

// Writes one envelope setting, then renews the fall flags, since these depend on the levels and
// the end step. Both refusals return before any byte is changed.
Outcome encode_envelope(Tone& tone, const Item& item, int value) {
    int end = end_index(tone, item);
    switch (item.field) {
    case Field::rate:
        // This replaces the whole byte, fall flag included; refresh_fall_flags below sets the flag
        // again for the steps that carry one.
        tone[rate_at(item, item.step)] = envelope_rate_byte(item.module, value);
        break;
    case Field::level: {
        if (item.step - 1 == end && value != 0) return refused("the end step's level is 0");
        std::uint8_t& level = tone[level_at(item, item.step)];
        // The sustain flag shares this byte but is a setting of its own, so it is carried over.
        level = static_cast<std::uint8_t>((level & sustain_bit) | envelope_level_byte(item.module, value));
        break;
    }
    case Field::sustain:
        // None compares as -1 and so passes. An end step that already carries the only flag is
        // still accepted when the same value is set again, because encode returns before it gets
        // here.
        if (value - 1 == end) return refused("the end step cannot be the sustain step");
        // All eight flags are cleared first, so that at most one remains; decode_envelope has no
        // panel value for several.
        for (int step = 1; step <= steps; ++step) tone[level_at(item, step)] &= value_bits;
        if (value != 0) tone[level_at(item, value)] |= sustain_bit;
        break;
    default:
        // The high nibble is the velocity and stays: velocity 5 with end step 8 is 0x57. The level
        // stored for the new end step is not touched, so it is there again if the end moves
        // further on.
        tone[end_byte_at(item)] = with_low_nibble(tone[end_byte_at(item)], value - 1);
        break;
    }
    refresh_fall_flags(tone, item);
    return {};
}

// Lists the settings in the order items() hands out. No two may share an id: item_of files them by
// id, and the later would hide the earlier. value_texts name the numbers from low upwards, so line
// select 2 is 1+1'.
std::vector<Item> build_items() {
    std::vector<Item> list;
    list.push_back({.script = "line", .label = "Line Select", .field = Field::line_select, .high = 3,
                    .value_texts = {"1", "2", "1+1'", "1+2'"}});
    list.push_back({.script = "octave", .label = "Octave", .field = Field::octave, .low = -1, .high = 1,
                    .signed_numbers = true});
    list.push_back({.script = "detune.sign", .label = "Detune Sign", .field = Field::detune_sign, .high = 1,
                    .value_texts = {"+", "-"}});
    list.push_back({.script = "detune.octave", .label = "Detune Octave", .field = Field::detune_octave, .high = 3});
    list.push_back({.script = "detune.note", .label = "Detune Note", .field = Field::detune_note, .high = 11});
    list.push_back({.script = "detune.fine", .label = "Detune Fine", .field = Field::detune_fine, .high = 60});
    list.push_back({.script = "vibrato.wave", .label = "Vibrato Wave", .field = Field::vibrato_wave, .low = 1,
                    .high = 4});
    for (auto [field, word] : {std::pair{Field::vibrato_delay, "Delay"}, std::pair{Field::vibrato_rate, "Rate"},
                               std::pair{Field::vibrato_depth, "Depth"}}) {
        std::string lower = word;
        // Only the first letter is lowered, which turns Delay into the script name vibrato.delay.
        lower[0] = static_cast<char>(lower[0] - 'A' + 'a');
        list.push_back({.script = "vibrato." + lower, .label = std::string("Vibrato ") + word, .field = field,
                        .high = 99});
    }
    for (int line = 1; line <= 2; ++line) {
        std::string l = std::to_string(line);
        list.push_back({.script = "dco" + l + ".wave1", .label = "DCO " + l + " First Waveform",
                        .field = Field::first_wave, .line = line, .low = 1, .high = 8});
        list.push_back({.script = "dco" + l + ".wave2", .label = "DCO " + l + " Second Waveform",
                        .field = Field::second_wave, .line = line, .high = 8});
        if (line == 1)
            list.push_back({.script = "mod1", .label = "Modulation", .field = Field::modulation, .line = 1,
                            .high = 2, .value_texts = {"none", "ring", "noise"}});
        list.push_back({.script = "dcw" + l + ".keyfollow", .label = "DCW " + l + " Key Follow",
                        .field = Field::key_follow, .line = line, .module = Module::dcw, .high = 9});
        list.push_back({.script = "dca" + l + ".keyfollow", .label = "DCA " + l + " Key Follow",
                        .field = Field::key_follow, .line = line, .module = Module::dca, .high = 9});
        list.push_back({.script = "dca" + l + ".level", .label = "DCA " + l + " Level", .field = Field::line_level,
                        .line = line, .low = 1, .high = 15});
        for (auto [module, word] : {std::pair{Module::dca, "amp"}, std::pair{Module::dcw, "wave"},
                                    std::pair{Module::dco, "pitch"}}) {
            std::string label = word;
            label[0] = static_cast<char>(label[0] - 'a' + 'A');
            list.push_back({.script = "velocity" + l + "." + word, .label = "Velocity " + l + " " + label,
                            .field = Field::velocity, .line = line, .module = module, .high = 15});
        }
    }
    for (int line = 1; line <= 2; ++line) {
        for (auto [module, word] : {std::pair{Module::dco, "DCO"}, std::pair{Module::dcw, "DCW"},
                                    std::pair{Module::dca, "DCA"}}) {
            std::string prefix = word;
            std::transform(prefix.begin(), prefix.end(), prefix.begin(), [](char c) { return c - 'A' + 'a'; });
            prefix += std::to_string(line);
            std::string label = std::string(word) + " " + std::to_string(line) + " Env ";
            for (int step = 1; step <= steps; ++step) {
                std::string s = std::to_string(step);
                list.push_back({.script = prefix + ".rate" + s, .label = label + "Rate " + s, .field = Field::rate,
                                .line = line, .module = module, .step = step, .high = 99});
                list.push_back({.script = prefix + ".level" + s, .label = label + "Level " + s,
                                .field = Field::level, .line = line, .module = module, .step = step, .high = 99});
            }
            // Only 0 has a text, so range_text gives "none, 1-8" and the steps print as numbers.
            list.push_back({.script = prefix + ".sustain", .label = label + "Sustain", .field = Field::sustain,
                            .line = line, .module = module, .high = steps, .value_texts = {"none"}});
            list.push_back({.script = prefix + ".end", .label = label + "End", .field = Field::end, .line = line,
                            .module = module, .low = 1, .high = steps});
        }
    }
    // A name has no number range: encode skips the range check for it and range_text has a fixed
    // answer.
    list.push_back({.script = "name", .label = "Tone Name", .field = Field::name});
    return list;
}

}  // namespace

// Collects the eight level bytes in step order, sustain bits included, and leaves the decision to
// the overload that takes an end step and levels.
PanelFallFlags panel_fall_flags(const Tone& tone, int line, Module module) {
    std::array<std::uint8_t, steps> levels{};
    for (int step = 1; step <= steps; ++step) levels[static_cast<std::size_t>(step - 1)] = tone[level_byte(line, module, step)];
    return panel_fall_flags(end_step(tone, line, module), levels);
}

// Tells which flag the levels call for, not which one the rate byte holds. With flagged 3 and
// falling 4 (binary 100), step 2 gives false, step 3 true and step 4 nothing.
std::optional<bool> panel_fall_flag(const Tone& tone, int line, Module module, int step) {
    const PanelFallFlags flags = panel_fall_flags(tone, line, module);
    if (step > flags.flagged) return std::nullopt;
    return (flags.falling >> (step - 1) & 1) != 0;
}

// Gives the byte an item's shown value is read from, or nothing where one byte does not settle it:
// a waveform's code and window span two bytes, a level also depends on the end byte, and sustain
// and name cover many. Items can share a byte, as line select and octave do, so the result does
// not identify an item. Companion bytes that encode writes as well are not reported.
std::optional<std::size_t> sole_byte(const Item& item) {
    switch (item.field) {
    case Field::line_select:
    case Field::octave: return line_byte;
    case Field::detune_sign: return detune_sign_byte;
    case Field::detune_octave:
    case Field::detune_note: return detune_octave_note_byte;
    case Field::detune_fine: return detune_fine_code_byte;
    case Field::vibrato_wave: return vibrato_wave_byte;
    case Field::vibrato_delay:
    case Field::vibrato_rate:
    case Field::vibrato_depth: return vibrato_bytes(item.field).value;
    case Field::modulation: return wave_low_byte(1);
    case Field::key_follow:
        return item.module == Module::dca ? dca_key_follow_byte(item.line) : dcw_key_follow_byte(item.line);
    case Field::line_level: return dca_key_follow_byte(item.line);
    case Field::velocity:
    case Field::end: return end_byte_at(item);
    case Field::rate: return rate_at(item, item.step);
    case Field::first_wave:
    case Field::second_wave:
    case Field::level:
    case Field::sustain:
    case Field::name: break;
    }
    return std::nullopt;
}

// Lists the named values first, then the numbers left over. Detune sign gives "+, -" and stops
// there, since its names reach high; octave has no names and gives "-1 to +1".
std::string range_text(const Item& item) {
    if (item.field == Field::name) return "16 characters: A-Z 0-9 space * - / .";
    std::string text;
    int next = item.low;
    for (const std::string& named : item.value_texts) {
        if (!text.empty()) text += ", ";
        text += named;
        ++next;
    }
    if (next > item.high) return text;
    if (!text.empty()) text += ", ";
    if (item.signed_numbers) return text + format_number(item, next) + " to " + format_number(item, item.high);
    return text + std::to_string(next) + "-" + std::to_string(item.high);
}

// A number without a text falls through to digits: sustain 0 is "none", sustain 3 is "3". Only
// signed items print a plus, and not for 0.
std::string format_number(const Item& item, int number) {
    int index = number - item.low;
    if (index >= 0 && index < static_cast<int>(item.value_texts.size()))
        return item.value_texts[static_cast<std::size_t>(index)];
    if (item.signed_numbers && number > 0) return "+" + std::to_string(number);
    return std::to_string(number);
}

// The table is built on the first call and not changed afterwards, so the pointers and references
// that find_item and item_of hand out stay valid while the program runs.
std::span<const Item> items() {
    static const std::vector<Item> table = build_items();
    return table;
}

// Needs an exact match, capitals included, and gives nullptr for an unknown name, so the caller
// must test the result.
const Item* find_item(std::string_view script) {
    for (const Item& item : items())
        if (item.script == script) return &item;
    return nullptr;
}

const Item& item_of(const ItemId& id) {
    // Every id spot, by field, line 0-2, module and step 0-8: looked up for
    // each value a screen draws.
    constexpr std::size_t fields = static_cast<std::size_t>(Field::name) + 1;
    auto spot = [](const ItemId& key) -> std::size_t {
        return ((static_cast<std::size_t>(key.field) * 3 + static_cast<std::size_t>(key.line)) * 3 +
                static_cast<std::size_t>(key.module)) * (steps + 1) + static_cast<std::size_t>(key.step);
    };
    // Combinations that no item has, such as a rate at step 0, stay nullptr and lead to the
    // exception below.
    static const std::vector<const Item*> by_id = [&] {
        std::vector<const Item*> table(fields * 3 * 3 * (steps + 1), nullptr);
        for (const Item& item : items()) table[spot(item.id())] = &item;
        return table;
    }();
    // Line and step are plain numbers that could point outside the table, so they are checked
    // before spot is used. Field and module are expected to be valid enumerators.
    bool in_range = id.line >= 0 && id.line <= 2 && id.step >= 0 && id.step <= steps;
    const Item* item = in_range ? by_id[spot(id)] : nullptr;
    if (item == nullptr) throw std::logic_error("no item has the id asked for");
    return *item;
}

Reading decode(const Tone& tone, const ItemId& id) { return decode(tone, item_of(id)); }

bool is_panel_name_character(std::uint8_t c) { return cz::is_panel_name_character(c); }

// Returns the reason a name is refused, or no text when it is accepted. A shorter name passes, and
// encode fills it up with spaces.
std::string name_refusal(std::string_view name) {
    if (name.size() > name_length) return "a name has at most 16 characters";
    for (char c : name)
        if (!is_panel_name_character(static_cast<std::uint8_t>(c)))
            return "the panel offers no '" + shown_name(std::string(1, c)) + "' for names";
    return {};
}

// Reads a setting without changing the tone. There are three grades of answer: shown and
// reachable, shown but not as the panel would store it, and no panel value, with the stored bits
// in raw.
Reading decode(const Tone& tone, const Item& item) {
    switch (item.field) {
    case Field::line_select: return shown_as(tone[line_byte] & line_select_bits, true);
    case Field::octave: {
        int code = (tone[line_byte] & octave_bits) >> octave_shift;
        // Code 3 stands for no octave; raw is then 0x0C, the bits in their place.
        if (code == 3) return no_panel_value(tone[line_byte] & octave_bits);
        return shown_as(code == 2 ? -1 : code, true);
    }
    // Every byte but 0 shows as minus, yet only 0 and 1 are what encode writes: 5 shows as minus
    // and is unreachable.
    case Field::detune_sign: return shown_as(tone[detune_sign_byte] == 0 ? 0 : 1, tone[detune_sign_byte] <= 1);
    // A byte of 50 reads as octave 4 and note 2. Octave 4 is above the panel's 3 and so
    // unreachable, while the remainder is a valid note for any byte.
    case Field::detune_octave: return ranged_number(item, tone[detune_octave_note_byte] / 12);
    case Field::detune_note: return shown_as(tone[detune_octave_note_byte] % 12, true);
    case Field::detune_fine:
        return panel_number(item, detune_fine_shown(tone[detune_fine_code_byte]), tone[detune_fine_code_byte],
                            detune_fine_byte);
    case Field::vibrato_wave: {
        auto code = std::find(vibrato_wave_codes.begin(), vibrato_wave_codes.end(), tone[vibrato_wave_byte]);
        if (code == vibrato_wave_codes.end()) return no_panel_value(tone[vibrato_wave_byte]);
        return shown_as(static_cast<int>(code - vibrato_wave_codes.begin()) + 1, true);
    }
    case Field::vibrato_delay:
    case Field::vibrato_rate:
    case Field::vibrato_depth: return ranged_number(item, tone[vibrato_bytes(item.field).value]);
    case Field::first_wave:
    case Field::second_wave: return decode_wave(tone, item);
    case Field::modulation: {
        int bits = tone[wave_low_byte(1)] & modulation_bits;
        auto code = std::find(modulation_codes.begin(), modulation_codes.end(), bits);
        if (code == modulation_codes.end()) return no_panel_value(bits);
        // Kept through a single-line mode, so the panel leaves it there too.
        return shown_as(static_cast<int>(code - modulation_codes.begin()), true);
    }
    case Field::key_follow:
        if (item.module == Module::dca) return ranged_number(item, low_nibble(tone[dca_key_follow_byte(item.line)]));
        // The panel writes the high nibble of the DCW byte as 0.
        return shown_as(low_nibble(tone[dcw_key_follow_byte(item.line)]), tone[dcw_key_follow_byte(item.line)] <= item.high);
    // Stored upside down, so a zero nibble is full level 15. Nibble 15 gives 0, which is shown but
    // lies below the panel's lowest level, 1.
    case Field::line_level: return ranged_number(item, 15 - high_nibble(tone[dca_key_follow_byte(item.line)]));
    case Field::velocity: return shown_as(high_nibble(tone[end_byte_at(item)]), true);
    case Field::rate:
    case Field::level:
    case Field::sustain:
    case Field::end: return decode_envelope(tone, item);
    case Field::name: break;
    }
    auto name = tone_name(tone);
    Reading reading{Value{0, std::string(name.begin(), name.end())}, true, true, 0};
    reading.reachable = std::all_of(name.begin(), name.end(), is_panel_name_character);
    return reading;
}

// Stores a value as the panel would. A value that is shown but unreachable is written again in the
// panel's form: a detune sign byte of 5 already shows minus, and setting minus makes it 1. Each
// refusal comes before the first write, so a refused call leaves the tone as it was.
Outcome encode(Tone& tone, const Item& item, const Value& value) {
    Reading now = decode(tone, item);
    if (now.shown && now.reachable && now.value == value) return {};
    int v = value.number;
    // Past this check v lies within the item's range, and the lookups below use it as an array
    // index on that strength.
    if (item.field != Field::name && !in_range(item, v))
        return refused(item.label + " takes " + range_text(item));
    switch (item.field) {
    case Field::line_select:
        // Only bits 1-0: a single line keeps the modulation, unplayed, for
        // when two lines sound again.
        tone[line_byte] = static_cast<std::uint8_t>((tone[line_byte] & ~line_select_bits) | v);
        return {};
    case Field::octave:
        // Octave -1 becomes code 2, which is 0x08 in place; the line select bits stay.
        tone[line_byte] = static_cast<std::uint8_t>((tone[line_byte] & ~octave_bits) | (v < 0 ? 2 : v) << octave_shift);
        return {};
    case Field::detune_sign: tone[detune_sign_byte] = static_cast<std::uint8_t>(v); return {};
    case Field::detune_octave:
        // The remainder carries the note over: a byte of 50 holds note 2, and setting octave 3
        // gives 36 + 2 = 38.
        tone[detune_octave_note_byte] = static_cast<std::uint8_t>(12 * v + tone[detune_octave_note_byte] % 12);
        return {};
    case Field::detune_note: {
        int byte = 12 * (tone[detune_octave_note_byte] / 12) + v;
        // From 252 on the stored octave is 21, and only notes 0 to 3 still fit: 252 + 4 is 256.
        // Setting the octave first brings the byte down to 47 at most.
        if (byte > 0xFF) return refused("the detune octave is off the panel's range: set it first");
        tone[detune_octave_note_byte] = static_cast<std::uint8_t>(byte);
        return {};
    }
    case Field::detune_fine: tone[detune_fine_code_byte] = detune_fine_byte(v); return {};
    case Field::vibrato_wave: tone[vibrato_wave_byte] = vibrato_wave_codes[static_cast<std::size_t>(v - 1)]; return {};
    case Field::vibrato_delay:
    case Field::vibrato_rate:
    case Field::vibrato_depth: {
        VibratoBytes bytes = vibrato_bytes(item.field);
        tone[bytes.value] = static_cast<std::uint8_t>(v);
        // The companion is renewed along with the value so that the two agree; 0x0140 would be
        // stored as 0x40, then 0x01.
        store_little_endian(tone, bytes.value + 1, bytes.companion(v));
        return {};
    }
    case Field::first_wave:
    case Field::second_wave: return encode_wave(tone, item, v);
    case Field::modulation: {
        // None is accepted in any mode. A caller changing both settings must set line select
        // before ring or noise.
        if (v != 0 && !dual_line(tone)) return refused("modulation needs line select 1+1' or 1+2'");
        // Ring keeps bit 2; none and noise clear it with the modulation bits.
        std::uint8_t cleared = v == 1 ? modulation_bits : modulation_and_mute_bits;
        std::uint8_t& low = tone[wave_low_byte(1)];
        // From 0x24, noise clears 0x3C and gives 0x18; from 0x1C, ring clears only 0x38 and gives
        // 0x24. Bits 7-6 belong to the window and are kept.
        low = static_cast<std::uint8_t>((low & ~cleared) | modulation_codes[static_cast<std::size_t>(v)]);
        return {};
    }
    case Field::key_follow:
        if (item.module == Module::dca) {
            std::size_t at = dca_key_follow_byte(item.line);
            // The high nibble here is the line level and must survive. The DCW byte below is
            // replaced whole instead, which leaves its high nibble 0, as decode expects of a
            // reachable value.
            tone[at] = with_low_nibble(tone[at], v);
            tone[at + 1] = dca_key_follow_row[static_cast<std::size_t>(v)];
        } else {
            std::size_t at = dcw_key_follow_byte(item.line);
            tone[at] = static_cast<std::uint8_t>(v);
            tone[at + 1] = dcw_key_follow_row[static_cast<std::size_t>(v)];
        }
        return {};
    case Field::line_level: {
        std::size_t at = dca_key_follow_byte(item.line);
        // Level 12 in a byte of 0x03 stores 15 - 12 = 3 above the key follow, giving 0x33.
        tone[at] = with_high_nibble(tone[at], 15 - v);
        return {};
    }
    case Field::velocity:
        // The end step in the low nibble is kept, so the fall flags need no renewal here.
        tone[end_byte_at(item)] = with_high_nibble(tone[end_byte_at(item)], v);
        return {};
    case Field::rate:
    case Field::level:
    case Field::sustain:
    case Field::end: return encode_envelope(tone, item, v);
    case Field::name: break;
    }
    // The check has to precede the resize below, which would otherwise cut a longer name to 16
    // characters without a word. The spaces it adds also overwrite what is left of a longer old
    // name.
    if (std::string reason = name_refusal(value.name); !reason.empty()) return refused(reason);
    std::string padded = value.name;
    padded.resize(name_length, ' ');
    std::copy(padded.begin(), padded.end(), tone.begin() + name_offset);
    return {};
}

}  // namespace czlib
