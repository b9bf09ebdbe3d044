#include "core/wire.h"

#include <algorithm>
#include <cstdio>

namespace czlib::cz {

std::string hex_byte(std::uint8_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(value));
    return text;
}

namespace {

bool is_tone_code(std::uint8_t code) { return code == take_request_101 || code == take_request || code == ready; }

}  // namespace

std::size_t tone_header_length(std::uint8_t code) { return code == ready ? 5 : 6; }

std::vector<std::uint8_t> message_header(int channel, std::uint8_t code, std::uint8_t location) {
    return {sysex_start, casio, 0x00, 0x00, channel_byte(channel), code, location};
}

void append_nibbles(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes) {
    // Written in place: a push_back a nibble took most of an export's time.
    const std::size_t at = out.size();
    out.resize(at + 2 * bytes.size());
    std::uint8_t* nibble = out.data() + at;
    for (std::uint8_t byte : bytes) {
        *nibble++ = byte & 0x0F;
        *nibble++ = byte >> 4;
    }
}

std::vector<std::uint8_t> nibbles_of(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> out;
    append_nibbles(out, bytes);
    return out;
}

void append_data_message(std::vector<std::uint8_t>& out, int channel, std::uint8_t code, std::uint8_t location,
                         std::span<const std::uint8_t> payload) {
    std::vector<std::uint8_t> header = message_header(channel, code, static_cast<std::uint8_t>(location & 0x7F));
    out.insert(out.end(), header.begin(), header.end());
    append_nibbles(out, payload);
    out.push_back(sysex_end);
}

void append_tone_message(std::vector<std::uint8_t>& out, const Tone& tone, int channel, std::uint8_t location) {
    append_data_message(out, channel, take_request, location, tone);
}

bool is_family_message(std::span<const std::uint8_t> data) {
    return data.size() >= 5 && std::equal(std::begin(prefix), std::end(prefix), data.begin()) && (data[3] & 0xF0) == channel_base;
}

bool begins_like_family_message(std::span<const std::uint8_t> data) {
    for (std::size_t i = 0; i < std::size(prefix) && i < data.size(); ++i)
        if (data[i] != prefix[i]) return false;
    return data.size() <= 3 || (data[3] & 0xF0) == channel_base;
}

HeaderFit fit_header(std::span<const std::uint8_t> data, std::uint8_t code, std::optional<std::uint8_t> location) {
    if (!begins_like_family_message(data)) return HeaderFit::differs;
    if (data.size() > 4 && data[4] != code) return HeaderFit::differs;
    if (location && data.size() > 5 && data[5] != *location) return HeaderFit::differs;
    return data.size() >= (location ? 6u : 5u) ? HeaderFit::whole : HeaderFit::so_far;
}

int message_channel(std::span<const std::uint8_t> data) { return data[3] & 0x0F; }

bool starts_like_tone_message(std::span<const std::uint8_t> data) {
    if (data.empty() || !begins_like_family_message(data)) return false;
    return data.size() <= 4 || is_tone_code(data[4]);
}

ToneMessageFault nibble_count_fault(std::size_t nibbles) {
    return {"tone message of " + std::to_string(nibbles) + " nibble bytes fits no form (288 or 256)", std::nullopt};
}

std::optional<std::variant<DecodedTone, ToneMessageFault>> decode_tone_message(std::span<const std::uint8_t> data) {
    // Too short to carry a code: some other message of the family.
    if (data.size() < 5 || !starts_like_tone_message(data)) return std::nullopt;
    std::size_t header = tone_header_length(data[4]);
    if (data.size() < header) return ToneMessageFault{"tone message without a memory location byte", std::nullopt};
    auto nibbles = data.subspan(header);
    if (nibbles.size() != named_nibbles && nibbles.size() != unnamed_nibbles) return nibble_count_fault(nibbles.size());
    auto bad = std::find_if(nibbles.begin(), nibbles.end(), [](std::uint8_t nibble) { return nibble > 0x0F; });
    if (bad != nibbles.end()) {
        std::size_t at = header + static_cast<std::size_t>(bad - nibbles.begin());
        return ToneMessageFault{"nibble byte " + hex_byte(*bad) + " above 0x0F", at};
    }
    DecodedTone decoded;
    if (data[4] != ready) decoded.location = data[5];
    decoded.named = nibbles.size() == named_nibbles;
    decoded.tone.fill(' ');
    for (std::size_t i = 0; i < nibbles.size() / 2; ++i) decoded.tone[i] = decode_nibble_pair(nibbles[2 * i], nibbles[2 * i + 1]);
    return decoded;
}

}  // namespace czlib::cz
