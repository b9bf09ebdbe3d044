#pragma once
// The other models of the family beside the CZ-1: the CZ-101, 1000, 3000 and
// 5000 keep the same 128 parameter bytes with no name. Here are their tone's
// size, the writer of their message (its form is cz101_message in
// core/wire.h), and the characters a tone name may hold on the panel; the
// conversions of their tones live with the tone's bytes (params/cz101_tone.h).

#include <array>
#include <cstdint>
#include <vector>

#include "core/tone.h"

namespace czlib::cz {

inline constexpr std::size_t cz101_tone_size = name_offset;  // 128 bytes, no name
using Cz101Tone = std::array<std::uint8_t, cz101_tone_size>;

inline constexpr std::uint8_t cz101_internal_first = 0x20;  // internal memory 1; 16 of them on the CZ-101 and 1000
inline constexpr int cz101_internal_memories = 16;

// Appends the 264-byte CZ-101 family message (code 0x20) of `tone` for
// location `location` on channel index `channel`.
void append_cz101_message(std::vector<std::uint8_t>& out, const Cz101Tone& tone, int channel, std::uint8_t location);

// Whether the panel offers `character` for a tone name: A-Z, 0-9, space, * - / .
bool is_panel_name_character(std::uint8_t character);

}  // namespace czlib::cz
