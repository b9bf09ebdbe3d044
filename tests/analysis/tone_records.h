#pragma once
// Tone records built byte by byte for the analysis tests.

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "core/tone.h"

namespace czlib::testing {

struct ByteAt {
    std::size_t index;
    std::uint8_t value;
};

// Steps given as rate/level pairs from the envelope's first byte on.
struct EnvelopeAt {
    std::size_t first;
    std::initializer_list<std::pair<std::uint8_t, std::uint8_t>> steps;
};

inline Tone make_tone(std::string_view name, std::initializer_list<ByteAt> bytes,
                      std::initializer_list<EnvelopeAt> envelopes = {}) {
    Tone tone{};
    for (std::size_t i = 0; i < name.size() && i < name_length; ++i)
        tone[name_offset + i] = static_cast<std::uint8_t>(name[i]);
    for (auto byte : bytes) tone[byte.index] = byte.value;
    for (auto envelope : envelopes) {
        std::size_t at = envelope.first;
        for (auto [rate, level] : envelope.steps) {
            tone[at++] = rate;
            tone[at++] = level;
        }
    }
    return tone;
}

// A vibrato line of three-digit values, and DCA 2 steps marked both SUS and
// END or showing three-digit and negative values: rows that would run past
// column 80 as they come.
inline Tone tone_running_past_column_80() {
    return make_tone("Synth-Bass 02",
                     {{0, 0x05}, {1, 0}, {2, 64}, {3, 255}, {4, 0x02}, {5, 255}, {8, 255}, {11, 255},
                      {14, 0x22}, {15, 0x18}, {16, 0x0F}, {18, 0x0A}, {20, 0x10}, {37, 0x2F},
                      {54, 0x37}, {71, 0xDA}, {72, 0xC0}, {73, 0xF0}, {75, 0x0F}, {77, 0x31},
                      {94, 0x00}, {111, 0x44}},
                     {{78, {{126, 0x9B}, {120, 0xFF}, {0xBC, 1}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {126, 0x81}}}});
}

}  // namespace czlib::testing
