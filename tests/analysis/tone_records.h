#pragma once
// Tone records built byte by byte for the analysis tests.

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "link/tone.h"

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

}  // namespace czlib::testing
