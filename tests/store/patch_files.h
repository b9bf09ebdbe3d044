#pragma once
// Tone records and patch bank files with recognisable contents.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/tone.h"

namespace czlib::testing {

// Record `number`: parameter bytes derived from the number, named
// "TONE nnnnn" padded with spaces to 16 characters.
inline Tone numbered_tone(int number) {
    Tone tone{};
    for (std::size_t i = 0; i < name_offset; ++i) tone[i] = static_cast<std::uint8_t>(number * 7 + i);
    std::string name = "TONE " + std::to_string(number);
    name.resize(name_length, ' ');
    std::copy(name.begin(), name.end(), tone.begin() + name_offset);
    return tone;
}

inline std::string tone_name_text(const Tone& tone) {
    return std::string(tone.begin() + name_offset, tone.end());
}

// Records 1 to `records` followed by `remainder` bytes of 0xAA.
inline std::vector<std::uint8_t> bank_file_bytes(int records, std::size_t remainder = 0) {
    std::vector<std::uint8_t> bytes;
    for (int n = 1; n <= records; ++n) {
        Tone tone = numbered_tone(n);
        bytes.insert(bytes.end(), tone.begin(), tone.end());
    }
    bytes.insert(bytes.end(), remainder, 0xAA);
    return bytes;
}

// A patch bank file of `tones`, in their order.
inline std::vector<std::uint8_t> bank_of(const std::vector<Tone>& tones) {
    std::vector<std::uint8_t> bytes;
    for (const Tone& tone : tones) bytes.insert(bytes.end(), tone.begin(), tone.end());
    return bytes;
}

}  // namespace czlib::testing
