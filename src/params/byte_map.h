#pragma once
// Where every field of a tone's 128 parameter bytes lives: the offsets and
// bit fields of the byte map. This is the one place that finds a field by
// its offset; the items, the CZ-101 conversion and the simulated
// instrument's tones all go through it.

#include <array>
#include <cstddef>
#include <cstdint>

namespace czlib {

// The three modules of a line, each with its envelope: pitch, wave, amplitude.
enum class Module : std::uint8_t { dco, dcw, dca };

namespace byte_map {

// Every byte of line 2 stands 57 places after its line-1 counterpart.
inline constexpr std::size_t line2_offset = 57;
inline constexpr int steps = 8;

// Byte 0: line select in bits 1-0, octave in bits 3-2 (00 0, 01 +1, 10 -1).
inline constexpr std::size_t line_byte = 0;
inline constexpr std::uint8_t line_select_bits = 0x03;
inline constexpr std::uint8_t octave_bits = 0x0C;
inline constexpr int octave_shift = 2;

inline constexpr std::size_t detune_sign_byte = 1;
inline constexpr std::size_t detune_fine_code_byte = 2;  // a code times 4
inline constexpr std::size_t detune_octave_note_byte = 3;  // 12 x octave + note
inline constexpr std::size_t vibrato_wave_byte = 4;
// The shown vibrato values; each is followed by its 16-bit companion, low byte first.
inline constexpr std::size_t vibrato_delay_byte = 5;
inline constexpr std::size_t vibrato_rate_byte = 8;
inline constexpr std::size_t vibrato_depth_byte = 11;

// A byte of line `line` (1 or 2) given as its line-1 offset.
constexpr std::size_t on_line(int line, std::size_t line1_byte) {
    return line1_byte + (line == 2 ? line2_offset : 0);
}

// The waveform word of a line: its high byte, then its low byte.
constexpr std::size_t wave_high_byte(int line) { return on_line(line, 14); }
constexpr std::size_t wave_low_byte(int line) { return on_line(line, 15); }
// Waveform word: first code bits 15-13, second code 12-10, second on 9, window 8-6.
inline constexpr std::uint16_t first_code_bits = 0xE000;
inline constexpr int first_code_shift = 13;
inline constexpr std::uint16_t second_code_bits = 0x1C00;
inline constexpr int second_code_shift = 10;
inline constexpr std::uint16_t second_on_bit = 0x0200;
inline constexpr std::uint16_t window_bits = 0x01C0;
inline constexpr int window_shift = 6;
// The modulation, kept in line 1's low waveform byte, and the bit beside it
// that mutes line 1 (only system exclusive sets it).
inline constexpr std::uint8_t modulation_bits = 0x38;
inline constexpr std::uint8_t mute_bit = 0x04;

// DCA key follow in bits 0-3, CZ-1 line level as 15 - level in bits 4-7;
// its companion follows.
constexpr std::size_t dca_key_follow_byte(int line) { return on_line(line, 16); }
// DCW key follow (bits 4-7 written 0); its companion follows.
constexpr std::size_t dcw_key_follow_byte(int line) { return on_line(line, 18); }

// An envelope's end byte: end step - 1 in bits 0-3 as read (0-2 as
// written), the CZ-1's velocity in bits 4-7. Its eight (rate, level) byte
// pairs follow.
constexpr std::size_t end_byte(int line, Module module) {
    switch (module) {
    case Module::dca: return on_line(line, 20);
    case Module::dcw: return on_line(line, 37);
    case Module::dco: break;
    }
    return on_line(line, 54);
}
constexpr std::size_t rate_byte(int line, Module module, int step) {
    return end_byte(line, module) + 1 + 2 * static_cast<std::size_t>(step - 1);
}
constexpr std::size_t level_byte(int line, Module module, int step) { return rate_byte(line, module, step) + 1; }
inline constexpr std::uint8_t end_step_bits = 0x0F;
inline constexpr std::uint8_t fall_bit = 0x80;     // of a rate byte: the step falls
inline constexpr std::uint8_t sustain_bit = 0x80;  // of a level byte
inline constexpr std::uint8_t value_bits = 0x7F;   // of a rate or level byte

// The bytes whose high nibble only the CZ-1 uses: the line levels and the
// velocities in the six end bytes.
inline constexpr std::array<std::size_t, 8> cz1_only_nibbles{
    dca_key_follow_byte(1),   dca_key_follow_byte(2),   end_byte(1, Module::dca), end_byte(1, Module::dcw),
    end_byte(1, Module::dco), end_byte(2, Module::dca), end_byte(2, Module::dcw), end_byte(2, Module::dco)};

}  // namespace byte_map
}  // namespace czlib
