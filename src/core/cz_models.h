#pragma once
// The other models of the family beside the CZ-1: the CZ-101, 1000, 3000 and
// 5000 keep the same 128 parameter bytes with no name, and play a few of
// them differently. Here are the conversions between their tones and the
// CZ-1's, their message form, and the characters a tone name may hold on
// the panel.
//
// A CZ-101 family tone becomes a CZ-1 tone byte for byte: the zero high
// nibbles of the line-level bytes (16, 73) and of the six end-step bytes
// already mean level 15 and velocity 0, as those instruments play them. The
// other way, the name is dropped, those high nibbles are cleared (a velocity
// nibble makes the end step unreachable there: the envelope breaks) and the
// DCW key-follow companions (19, 76) are taken from that family's table.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/tone.h"

namespace czlib::cz {

inline constexpr std::size_t cz101_tone_size = name_offset;  // 128 bytes, no name
using Cz101Tone = std::array<std::uint8_t, cz101_tone_size>;

inline constexpr std::size_t cz101_message_size = 8 + 2 * cz101_tone_size;  // F0 44 00 00 7n 20 pp, 256 nibbles, F7
inline constexpr std::uint8_t cz101_internal_first = 0x20;  // internal memory 1; 16 of them on the CZ-101 and 1000
inline constexpr int cz101_internal_memories = 16;

// The DCW key-follow companion (bytes 19, 76) of the CZ-101 family for a key follow 0-9.
inline constexpr std::array<std::uint8_t, 10> cz101_dcw_key_follow{0x00, 0x1F, 0x2C, 0x39, 0x46,
                                                                   0x53, 0x60, 0x6E, 0x92, 0xFF};

// The bytes whose high nibble is a CZ-1 level or velocity: the line levels
// (16, 73) and the end steps of DCA, DCW and DCO of both lines.
inline constexpr std::array<std::size_t, 8> cz1_only_nibbles{16, 73, 20, 37, 54, 77, 94, 111};

// The CZ-1 tone of a CZ-101 family tone, named `name`.
Tone tone_from_cz101(std::span<const std::uint8_t, cz101_tone_size> bytes, std::span<const std::uint8_t, name_length> name);

// The CZ-101 family tone of a CZ-1 tone. A key follow above 9, which only
// system exclusive can store, keeps the companion it has.
Cz101Tone cz101_from_tone(const Tone& tone);

// Appends the 264-byte CZ-101 family message (code 0x20) of `tone` for
// location `location` on channel index `channel`.
void append_cz101_message(std::vector<std::uint8_t>& out, const Cz101Tone& tone, int channel, std::uint8_t location);

// Whether the panel offers `character` for a tone name: A-Z, 0-9, space, * - / .
bool is_panel_name_character(std::uint8_t character);

}  // namespace czlib::cz
