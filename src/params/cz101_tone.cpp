/*
 * Converts tones between the named form and the 128-byte form without a name by plain copying, and
 * reports or clears the high nibbles that only a CZ-1 uses.
 */
#include "params/cz101_tone.h"

#include <algorithm>

#include "params/byte_map.h"

namespace czlib::cz {

Tone tone_from_cz101(std::span<const std::uint8_t, cz101_tone_size> bytes, std::span<const std::uint8_t, name_length> name) {
    Tone tone{};
    std::copy(bytes.begin(), bytes.end(), tone.begin());
    std::copy(name.begin(), name.end(), tone.begin() + name_offset);
    return tone;
}

Cz101Tone cz101_from_tone(const Tone& tone) {
    Cz101Tone cz101{};
    std::copy(tone.begin(), tone.begin() + cz101_tone_size, cz101.begin());
    return cz101;
}

bool cz1_only_field(Field field) { return field == Field::line_level || field == Field::velocity; }

std::vector<std::size_t> cz1_only_nibbles_set(std::span<const std::uint8_t> tone) {
    std::vector<std::size_t> set;
    // The size test allows spans shorter than a full tone; places past their end are not reported.
    for (std::size_t byte : byte_map::cz1_only_nibbles)
        if (byte < tone.size() && (tone[byte] & 0xF0) != 0) set.push_back(byte);
    return set;
}

Cz101Tone cz101_converted(const Tone& tone) {
    Cz101Tone cz101 = cz101_from_tone(tone);
    // An end byte of 0xF3 becomes 0x03: velocity 15 goes, end step 4 stays.
    for (std::size_t byte : byte_map::cz1_only_nibbles) cz101[byte] &= 0x0F;
    return cz101;
}

}  // namespace czlib::cz
