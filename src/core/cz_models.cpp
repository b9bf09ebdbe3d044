#include "core/cz_models.h"

#include <algorithm>

#include "core/wire.h"

namespace czlib::cz {

namespace {

// Where each line keeps its DCW key follow and its companion.
constexpr std::array<std::size_t, 2> dcw_key_follow_bytes{18, 75};

}  // namespace

Tone tone_from_cz101(std::span<const std::uint8_t, cz101_tone_size> bytes, std::span<const std::uint8_t, name_length> name) {
    Tone tone{};
    std::copy(bytes.begin(), bytes.end(), tone.begin());
    std::copy(name.begin(), name.end(), tone.begin() + name_offset);
    return tone;
}

Cz101Tone cz101_from_tone(const Tone& tone) {
    Cz101Tone cz101{};
    std::copy(tone.begin(), tone.begin() + cz101_tone_size, cz101.begin());
    for (std::size_t byte : cz1_only_nibbles) cz101[byte] &= 0x0F;
    for (std::size_t byte : dcw_key_follow_bytes) {
        const std::size_t key_follow = cz101[byte] & 0x0F;
        if (key_follow < cz101_dcw_key_follow.size()) cz101[byte + 1] = cz101_dcw_key_follow[key_follow];
    }
    return cz101;
}

void append_cz101_message(std::vector<std::uint8_t>& out, const Cz101Tone& tone, int channel, std::uint8_t location) {
    append_data_message(out, channel, take_request_101, location, tone);
}

bool is_panel_name_character(std::uint8_t character) {
    return (character >= 'A' && character <= 'Z') || (character >= '0' && character <= '9') || character == ' ' ||
           character == '*' || character == '-' || character == '/' || character == '.';
}

}  // namespace czlib::cz
