#include "params/cz101_tone.h"

#include <algorithm>

#include "params/byte_map.h"
#include "params/tables.h"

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
    for (std::size_t byte : byte_map::cz1_only_nibbles) cz101[byte] &= 0x0F;
    for (int line : {1, 2}) {
        const std::size_t at = byte_map::dcw_key_follow_byte(line);
        const std::size_t key_follow = cz101[at] & 0x0F;
        if (key_follow < cz101_dcw_key_follow_row.size()) cz101[at + 1] = cz101_dcw_key_follow_row[key_follow];
    }
    return cz101;
}

}  // namespace czlib::cz
