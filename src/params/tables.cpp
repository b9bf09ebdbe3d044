/*
 * Converts between the numbers a player sees and the bytes a tone stores for them. The envelope
 * and fine detune functions come in pairs, one for each direction, so the two of a pair must
 * change together; the vibrato companions go one way only. The initial tone takes its vibrato
 * companions from these same functions.
 */
#include "params/tables.h"

#include <algorithm>
#include <utility>

namespace czlib {

namespace {

// The engine's exponential scale: linear below 16, then each further 16
// values double the step.
int vibrato_curve(int x) {
    // Returning here also keeps the shift below from a negative count, as n would be 0.
    if (x < 16) return x;
    int n = x / 16;
    int m = x % 16;
    int half = 1 << (n - 1);
    // 32 gives n = 2, m = 0 and half = 2, so 16 * 2 + 1 = 33, and 33 gives 35; up to 31 the result
    // equals x.
    return (16 + m) * half + half - 1;
}

}  // namespace

std::uint16_t vibrato_delay_companion(int delay) { return static_cast<std::uint16_t>(vibrato_curve(delay)); }

std::uint16_t vibrato_rate_companion(int rate) { return static_cast<std::uint16_t>(32 * vibrato_curve(rate + 1)); }

std::uint16_t vibrato_depth_companion(int depth) {
    // The top depth leaves the curve, which would give 671 (0x029F).
    if (depth == 99) return 0x0300;
    return static_cast<std::uint16_t>(vibrato_curve(depth + 1));
}

std::uint8_t detune_fine_byte(int fine) {
    // Codes 16, 32 and 48 are skipped: 15 stays 15, 16 becomes 17, and 60 becomes 63, the most six
    // bits hold.
    int code = fine + (fine > 15) + (fine > 30) + (fine > 45);
    return static_cast<std::uint8_t>(code * 4);
}

int detune_fine_shown(std::uint8_t byte) {
    int f = byte / 4;
    // Each test sees the already lowered value, so the order matters: code 33 goes to 32, then 31.
    // The skipped codes 16, 32 and 48 read as 15, 30 and 45.
    if (f > 15) --f;
    if (f > 30) --f;
    if (f > 45) --f;
    return f;
}

std::uint8_t envelope_rate_byte(Module module, int rate) {
    switch (module) {
    case Module::dca: return static_cast<std::uint8_t>(rate * 119 / 99);
    case Module::dcw: return static_cast<std::uint8_t>(rate * 119 / 99 + 8);
    case Module::dco: break;
    }
    return static_cast<std::uint8_t>(rate * 127 / 99);
}

std::uint8_t envelope_level_byte(Module module, int level) {
    switch (module) {
    case Module::dca: return static_cast<std::uint8_t>(level == 0 ? 0 : level + 28);
    case Module::dcw: return static_cast<std::uint8_t>(level * 127 / 99);
    case Module::dco: break;
    }
    // Bytes 64 to 67 are skipped: 63 stays 63, 64 becomes 68.
    return static_cast<std::uint8_t>(level > 63 ? level + 4 : level);
}

int envelope_rate_shown(Module module, int rate) {
    int shown = 0;
    switch (module) {
    // The + 1 makes up for truncation: 50 is stored as 5950 / 99 = 60, and 60 * 99 / 119 gives
    // only 49.
    case Module::dca: shown = rate * 99 / 119 + 1; break;
    case Module::dcw: shown = (rate - 8) * 99 / 119 + 1; break;
    case Module::dco: shown = rate * 99 / 127 + 1; break;
    }
    // Where the division is exact the + 1 overshoots: 0 would show as 1, and dca's 119 as 100.
    if (rate == 0 || (module == Module::dcw && rate == 8)) shown = 0;
    if (rate == 127 || (module == Module::dca && rate == 119)) shown = 99;
    return shown;
}

int envelope_level_shown(Module module, int level) {
    int shown = 0;
    switch (module) {
    case Module::dca: shown = level - 28; break;
    case Module::dcw: shown = level * 99 / 127 + 1; break;
    case Module::dco: shown = level > 63 ? level - 4 : level; break;
    }
    if (level == 0) shown = 0;
    // Without this, 127 would show as 100 for dcw and 123 for dco.
    if (level == 127) shown = 99;
    return shown;
}

Tone instrument_initial_tone() {
    Tone tone{};
    tone[byte_map::vibrato_wave_byte] = 0x08;
    for (auto [at, companion] : {std::pair{byte_map::vibrato_delay_byte, vibrato_delay_companion(0)},
                                 std::pair{byte_map::vibrato_rate_byte, vibrato_rate_companion(0)},
                                 std::pair{byte_map::vibrato_depth_byte, vibrato_depth_companion(0)}}) {
        // The companion goes low byte first, right after the setting's own byte, which stays 0.
        tone[at + 1] = static_cast<std::uint8_t>(companion & 0xFF);
        tone[at + 2] = static_cast<std::uint8_t>(companion >> 8);
    }
    // End byte, then eight (rate, level): the first step sustains, the end
    // step's rate is flagged falling, as the instrument's own tones have them.
    constexpr std::array<std::uint8_t, 17> dca{0x07, 0x77, 0xFF, 0xBC, 0x00, 0x3C, 0x00, 0x3C, 0x00,
                                               0x3C, 0x00, 0x3C, 0x00, 0x3C, 0x00, 0xBC, 0x00};
    constexpr std::array<std::uint8_t, 17> dcw{0x07, 0x7F, 0xFF, 0xC4, 0x00, 0x44, 0x00, 0x44, 0x00,
                                               0x44, 0x00, 0x44, 0x00, 0x44, 0x00, 0xC4, 0x00};
    constexpr std::array<std::uint8_t, 17> dco{0x07, 0x40, 0x80, 0x40, 0x00, 0x40, 0x00, 0x40, 0x00,
                                               0x40, 0x00, 0x40, 0x00, 0x40, 0x00, 0xC0, 0x00};
    for (int line : {1, 2})
        for (auto [module, bytes] : {std::pair{Module::dca, &dca}, std::pair{Module::dcw, &dcw}, std::pair{Module::dco, &dco}})
            std::copy(bytes->begin(), bytes->end(), tone.begin() + static_cast<std::ptrdiff_t>(byte_map::end_byte(line, module)));
    std::fill(tone.begin() + name_offset, tone.end(), ' ');
    return tone;
}

}  // namespace czlib
