/*
 * Builds and reads the instrument's exclusive messages, whose payload bytes travel as two nibble
 * bytes each. Going out, append_data_message joins a header, the nibbles and the end byte. Coming
 * in, decode_data_message and decode_tone_message test the header and then share decode, which
 * finds the form in message_shapes by code and nibble count. The reading functions take data
 * without the start and end bytes, so the channel is at index 3, the code at 4 and the location at
 * 5, one less than in message_header.
 */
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

bool is_data_code(std::uint8_t code) {
    return std::any_of(std::begin(message_shapes), std::end(message_shapes), [code](const MessageShape& shape) { return shape.code == code; });
}

// The form of a message of `code` with `nibbles` nibble bytes, one carrying a tone only when `tones_only`.
std::optional<MessageShape> shape_of(std::uint8_t code, std::size_t nibbles, bool tones_only) {
    // The code alone does not settle the form, since one code may be sent with payloads of
    // different sizes; the nibble count decides between them.
    for (const MessageShape& shape : message_shapes)
        if (shape.code == code && shape.nibbles() == nibbles && (!tones_only || is_tone(shape.payload))) return shape;
    return std::nullopt;
}

// Why `nibbles` nibble bytes fit no form that `code` is sent in with a payload `fits`:
// "fits no form (288 or 256)", or ", not 40" where there is one form.
template <class Fits>
ToneMessageFault count_fault(const char* what, std::uint8_t code, std::size_t nibbles, Fits fits) {
    std::vector<std::size_t> counts;
    for (const MessageShape& shape : message_shapes)
        if (shape.code == code && fits(shape.payload)) counts.push_back(shape.nibbles());
    std::string text = std::string(what) + " message of " + std::to_string(nibbles) + " nibble bytes";
    if (counts.size() == 1) return {text + ", not " + std::to_string(counts[0]), std::nullopt};
    text += " fits no form (";
    // The separator goes before each count but the first, " or " before the last: three counts
    // would read "a, b or c".
    for (std::size_t i = 0; i < counts.size(); ++i)
        text += (i == 0 ? "" : i + 1 == counts.size() ? " or " : ", ") + std::to_string(counts[i]);
    return {text + ")", std::nullopt};
}

}  // namespace

// Returns the index of the first byte that is no nibble, or nothing on success. `nibbles` must
// hold at least twice as many bytes as `bytes`.
std::optional<std::size_t> decode_nibbles(std::span<const std::uint8_t> nibbles, std::span<std::uint8_t> bytes) {
    // All nibbles are tested before the first byte is written, so a refused message leaves `bytes`
    // untouched.
    auto bad = std::find_if_not(nibbles.begin(), nibbles.end(), is_nibble);
    if (bad != nibbles.end()) return static_cast<std::size_t>(bad - nibbles.begin());
    // The low half comes first: 0x01 then 0x04 make 0x41.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(nibbles[2 * i] | nibbles[2 * i + 1] << 4);
    return std::nullopt;
}

std::vector<std::uint8_t> message_header(int channel, std::uint8_t code, std::uint8_t location) {
    return {sysex_start, casio, 0x00, 0x00, channel_byte(channel), code, location};
}

void append_nibbles(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes) {
    // Written in place: a push_back a nibble took most of an export's time.
    const std::size_t at = out.size();
    // The resize may move the vector's storage, so the write pointer is taken after it, and
    // `bytes` must not be a view into `out`. A tone of 144 bytes adds 288.
    out.resize(at + 2 * bytes.size());
    std::uint8_t* nibble = out.data() + at;
    for (std::uint8_t byte : bytes) {
        *nibble++ = byte & 0x0F;
        *nibble++ = byte >> 4;
    }
}

void append_data_message(std::vector<std::uint8_t>& out, int channel, std::uint8_t code, std::uint8_t location,
                         std::span<const std::uint8_t> payload) {
    // Inside an exclusive message a byte with its top bit set would be taken as a status byte, so
    // the location is held to seven bits.
    std::vector<std::uint8_t> header = message_header(channel, code, static_cast<std::uint8_t>(location & 0x7F));
    out.insert(out.end(), header.begin(), header.end());
    append_nibbles(out, payload);
    out.push_back(sysex_end);
}

void append_tone_message(std::vector<std::uint8_t>& out, const Tone& tone, int channel, std::uint8_t location) {
    append_data_message(out, channel, take_request, location, tone);
}

bool is_family_message(std::span<const std::uint8_t> data) {
    // The size test stands first because the comparison and data[3] read without checking; five
    // bytes also assure the callers of a code at data[4].
    return data.size() >= 5 && std::equal(std::begin(prefix), std::end(prefix), data.begin()) && (data[3] & 0xF0) == channel_base;
}

// Judges a message still arriving: bytes not yet there count as agreeing, so empty data gives
// true.
bool begins_like_family_message(std::span<const std::uint8_t> data) {
    for (std::size_t i = 0; i < std::size(prefix) && i < data.size(); ++i)
        if (data[i] != prefix[i]) return false;
    return data.size() <= 3 || (data[3] & 0xF0) == channel_base;
}

// Compares as much of the header as has come. Four matching bytes are so_far; the fifth makes the
// header whole if no location is asked for, otherwise the sixth is needed too.
HeaderFit fit_header(std::span<const std::uint8_t> data, std::uint8_t code, std::optional<std::uint8_t> location) {
    if (!begins_like_family_message(data)) return HeaderFit::differs;
    if (data.size() > 4 && data[4] != code) return HeaderFit::differs;
    if (location && data.size() > 5 && data[5] != *location) return HeaderFit::differs;
    return data.size() >= (location ? 6u : 5u) ? HeaderFit::whole : HeaderFit::so_far;
}

// The caller must have at least four bytes, as no length is tested here.
int message_channel(std::span<const std::uint8_t> data) { return data[3] & 0x0F; }

bool starts_like_tone_message(std::span<const std::uint8_t> data) {
    // Empty data is refused here because begins_like_family_message would accept it.
    if (data.empty() || !begins_like_family_message(data)) return false;
    return data.size() <= 4 || is_tone_code(data[4]);
}

ToneMessageFault nibble_count_fault(std::size_t nibbles) {
    return count_fault("tone", tone_message.code, nibbles, is_tone);
}

ToneMessageFault operation_count_fault(std::size_t nibbles) {
    // The filter takes the payloads that are no tone, so the message lists no tone sizes even
    // where a code is shared.
    return count_fault("operation-memory", operation_message.code, nibbles, [](Payload payload) { return !is_tone(payload); });
}

namespace {

// Reads a message whose code carries data, `tones_only`: only a tone.
std::variant<DecodedMessage, ToneMessageFault> decode(std::span<const std::uint8_t> data, bool tones_only) {
    // Both callers have made sure of at least five bytes before this read.
    const std::uint8_t code = data[4];
    const std::size_t header = header_length(code);
    if (data.size() < header) return ToneMessageFault{"tone message without a memory location byte", std::nullopt};
    auto nibbles = data.subspan(header);
    std::optional<MessageShape> shape = shape_of(code, nibbles.size(), tones_only);
    if (!shape) return code == operation_message.code ? operation_count_fault(nibbles.size()) : nibble_count_fault(nibbles.size());
    DecodedMessage decoded{*shape, std::nullopt, std::vector<std::uint8_t>(payload_size(shape->payload))};
    // The fault's position counts from the start of `data`, hence the header length added to the
    // index within the nibbles.
    if (std::optional<std::size_t> bad = decode_nibbles(nibbles, decoded.bytes))
        return ToneMessageFault{"nibble byte " + hex_byte(nibbles[*bad]) + " above 0x0F", header + *bad};
    // A message with the code `ready` is read without a location, so the field stays empty for it.
    if (code != ready) decoded.location = data[5];
    return decoded;
}

}  // namespace

std::optional<std::variant<DecodedMessage, ToneMessageFault>> decode_data_message(std::span<const std::uint8_t> data) {
    // Too short to carry a code: some other message of the family.
    if (!is_family_message(data) || !is_data_code(data[4])) return std::nullopt;
    // A tone and an operation memory are both accepted here; the shape in the result tells the
    // caller which came.
    return decode(data, false);
}

std::optional<std::variant<DecodedTone, ToneMessageFault>> decode_tone_message(std::span<const std::uint8_t> data) {
    // starts_like_tone_message also accepts the beginning of a header, so the length is tested
    // apart before decode reads the code.
    if (data.size() < 5 || !starts_like_tone_message(data)) return std::nullopt;
    std::variant<DecodedMessage, ToneMessageFault> read = decode(data, true);
    if (auto* fault = std::get_if<ToneMessageFault>(&read)) return *fault;
    const DecodedMessage& message = std::get<DecodedMessage>(read);
    DecodedTone decoded;
    decoded.location = message.location;
    decoded.named = message.shape.payload == Payload::named_tone;
    // The shorter form of 256 nibbles fills just bytes 0-127, so the spaces remain as a blank name
    // in bytes 128-143; `named` tells this from a name sent as spaces.
    decoded.tone.fill(' ');
    std::copy(message.bytes.begin(), message.bytes.end(), decoded.tone.begin());
    return decoded;
}

}  // namespace czlib::cz
