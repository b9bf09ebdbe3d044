/*
 * Builds one CZ-101 tone message and reads it back, then gathers the character set that names may
 * use. The first test pins both the framing bytes and the round trip, so an encoder and decoder
 * that shared a mistake in the header would still fail.
 */
#include "core/cz_models.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/wire.h"

namespace czlib::cz {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(CzModels, TheCz101MessageIsCode20With256Nibbles) {
    Cz101Tone tone{};
    // The sum wraps modulo 256, first at i = 33 (91 + 165 = 256, stored as 0), so both nibbles
    // vary and swapped nibbles would show.
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<std::uint8_t>(7 * 13 + i * 5);
    Bytes message;
    append_cz101_message(message, tone, 2, cz101_internal_first + 15);
    ASSERT_EQ(message.size(), 264u);
    EXPECT_EQ(Bytes(message.begin(), message.begin() + 7), (Bytes{0xF0, 0x44, 0x00, 0x00, 0x72, 0x20, 0x2F}));
    EXPECT_EQ(message.back(), 0xF7);
    // The decoder takes the body alone, so F0 and F7 are cut off first.
    auto decoded = decode_tone_message(std::span(message).subspan(1, message.size() - 2));
    ASSERT_TRUE(decoded && std::holds_alternative<DecodedTone>(*decoded));
    const DecodedTone& read = std::get<DecodedTone>(*decoded);
    EXPECT_FALSE(read.named);
    EXPECT_EQ(read.location, 0x2F);
    EXPECT_TRUE(std::equal(tone.begin(), tone.end(), read.tone.begin()));
}

TEST(CzModels, ThePanelsNameCharacters) {
    std::string offered;
    for (int c = 0; c < 256; ++c)
        if (is_panel_name_character(static_cast<std::uint8_t>(c))) offered += static_cast<char>(c);
    EXPECT_EQ(offered, " *-./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

}  // namespace
}  // namespace czlib::cz
