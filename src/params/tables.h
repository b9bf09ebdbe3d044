#pragma once
// The instrument's conversions between the values its panel shows and the
// bytes a tone stores: vibrato and key-follow companions, the detune fine
// code, and the envelope rate and level scales.

#include <array>
#include <cstdint>

#include "core/tone.h"
#include "params/byte_map.h"

namespace czlib {

// The 16-bit companions the sound engine plays for a shown vibrato value 0-99.
std::uint16_t vibrato_delay_companion(int delay);
std::uint16_t vibrato_rate_companion(int rate);
std::uint16_t vibrato_depth_companion(int depth);

// Byte 2 for a shown fine detune 0-60; the code skips 16, 32 and 48.
std::uint8_t detune_fine_byte(int fine);
// The fine detune shown for any byte 2.
int detune_fine_shown(std::uint8_t byte);

// Key-follow companions (bytes 17/74 and 19/76) for a key follow 0-9.
inline constexpr std::array<std::uint8_t, 10> dca_key_follow_row{0x00, 0x08, 0x11, 0x1A, 0x24,
                                                                 0x2F, 0x3A, 0x45, 0x52, 0x5F};
inline constexpr std::array<std::uint8_t, 10> cz101_dcw_key_follow_row{0x00, 0x1F, 0x2C, 0x39, 0x46,
                                                                       0x53, 0x60, 0x6E, 0x92, 0xFF};
inline constexpr std::array<std::uint8_t, 10> cz1_dcw_key_follow_row{0x00, 0x19, 0x33, 0x4E, 0x6A,
                                                                     0x86, 0xA3, 0xC1, 0xDF, 0xFF};
// The DCW row this system writes. No CZ-1 firmware listing settles it; the
// CZ-1 row is the one written for this model, so it is the one chosen here.
inline constexpr const std::array<std::uint8_t, 10>& dcw_key_follow_row = cz1_dcw_key_follow_row;

// The 7-bit rate or level byte for a shown envelope value 0-99.
std::uint8_t envelope_rate_byte(Module module, int rate);
std::uint8_t envelope_level_byte(Module module, int level);

// The value shown for a 7-bit rate or level (bit 7 already dropped), with
// the ends of the scales pinned; nothing is clamped to 0-99. The end step's
// level is the caller's business. This is the analysis screen's arithmetic,
// which every screen follows so that a byte reads the same everywhere: the
// instrument's own display shows a DCA rate byte of 0x7F as 106, not 99.
int envelope_rate_shown(Module module, int rate);
int envelope_level_shown(Module module, int level);

// The tone the instrument starts from: line 1, octave 0, no detune, vibrato
// wave 1 with every value 0, waveform 1 alone, key follows 0, levels 15,
// velocities 0, the initial envelopes on both lines, a name of spaces.
Tone instrument_initial_tone();

}  // namespace czlib
