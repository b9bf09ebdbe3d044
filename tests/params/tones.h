#pragma once
// The instrument's initial tone and edits written as a script writes them,
// for the parameter tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/tone.h"
#include "params/items.h"
#include "params/text.h"

namespace czlib::testing {

// First bytes of each envelope's end byte, line 1; line 2 stands 57 later.
inline constexpr std::size_t dca1_end = 20, dcw1_end = 37, dco1_end = 54, line2 = 57;

inline void put(Tone& tone, std::size_t at, std::initializer_list<std::uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), tone.begin() + static_cast<std::ptrdiff_t>(at));
}

// Line 1, octave 0, no detune, vibrato wave 1 at 0, waveforms 1 and none,
// key follows 0, levels 15, velocities 0, the initial envelopes on both lines.
inline Tone initial_tone() {
    Tone tone{};
    put(tone, 4, {0x08, 0x00, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x01, 0x00});
    for (std::size_t line : {std::size_t{0}, line2}) {
        put(tone, dca1_end + line, {0x07, 0x77, 0xFF, 0xBC, 0x00, 0x3C, 0x00, 0x3C, 0x00, 0x3C, 0x00, 0x3C, 0x00,
                                    0x3C, 0x00, 0xBC, 0x00});
        put(tone, dcw1_end + line, {0x07, 0x7F, 0xFF, 0xC4, 0x00, 0x44, 0x00, 0x44, 0x00, 0x44, 0x00, 0x44, 0x00,
                                    0x44, 0x00, 0xC4, 0x00});
        put(tone, dco1_end + line, {0x07, 0x40, 0x80, 0x40, 0x00, 0x40, 0x00, 0x40, 0x00, 0x40, 0x00, 0x40, 0x00,
                                    0x40, 0x00, 0xC0, 0x00});
    }
    std::string_view name = "INITIAL TONE    ";
    std::copy(name.begin(), name.end(), tone.begin() + name_offset);
    return tone;
}

// Applies "item=value" as the scripting verb does.
inline Outcome apply_edit(Tone& tone, std::string_view edit) {
    auto equals = edit.find('=');
    const Item* item = find_item(edit.substr(0, equals));
    if (item == nullptr) {
        ADD_FAILURE() << "no item in " << edit;
        return Outcome{false, "no item"};
    }
    Parsed parsed = parse_value(*item, edit.substr(equals + 1));
    if (!parsed.ok) return Outcome{false, parsed.reason};
    return encode(tone, *item, parsed.value);
}

}  // namespace czlib::testing
