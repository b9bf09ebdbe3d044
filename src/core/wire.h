#pragma once
// The CZ-1's system exclusive messages as bytes: the message bytes, the table
// of the shapes of the messages that carry data, the nibble coding of that
// data, and the one decoder of those messages that the link, the simulated
// instrument and the file readers all read tones and operation memories with.
//
// A data message is F0 44 00 00 7n, a code, pp after every code but the
// answer 30, the nibble bytes of its data (low nibble first) and F7, where n
// is the MIDI channel index; message_shapes lists each code's forms.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "core/tone.h"

namespace czlib::cz {

inline constexpr std::uint8_t sysex_start = 0xF0;
inline constexpr std::uint8_t sysex_end = 0xF7;
inline constexpr std::uint8_t casio = 0x44;          // manufacturer identifier
inline constexpr std::uint8_t channel_base = 0x70;   // + channel index
inline constexpr std::uint8_t send_request_101 = 0x10;  // send a 128-byte tone (every model)
inline constexpr std::uint8_t send_request = 0x11;   // send a tone with its name (CZ-1)
inline constexpr std::uint8_t take_request_101 = 0x20;  // receive a 128-byte tone
inline constexpr std::uint8_t take_request = 0x21;   // receive a tone with its name
inline constexpr std::uint8_t send_request_operation = 0x12;  // send an operation memory (CZ-1)
inline constexpr std::uint8_t take_request_operation = 0x22;  // receive an operation memory (CZ-1)
inline constexpr std::uint8_t ready = 0x30;          // the instrument's answer to a request
inline constexpr std::uint8_t go_ahead = 0x31;       // the host's go-ahead for a download
inline constexpr std::uint8_t edit_buffer = 0x60;    // the location of the sound being played
inline constexpr std::uint8_t mode_message = 0x4D;       // set the play mode (CZ-1)

// The bytes after F0 that every message of this family begins with.
inline constexpr std::uint8_t prefix[] = {casio, 0x00, 0x00};

// What the nibbles of a data message carry.
enum class Payload : std::uint8_t {
    named_tone,        // a CZ-1 tone and its name, 144 bytes
    unnamed_tone,      // the 128 bytes of a tone of every model
    operation_memory,  // a CZ-1 operation memory, 20 bytes
};

constexpr std::size_t payload_size(Payload payload) {
    switch (payload) {
    case Payload::named_tone: return tone_size;
    case Payload::unnamed_tone: return name_offset;
    case Payload::operation_memory: break;
    }
    return operation_memory_size;
}

constexpr bool is_tone(Payload payload) { return payload != Payload::operation_memory; }

// How many data bytes stand before the nibbles in a message with `code`:
// 44 00 00 7n code, and pp after every code but the answer 30.
constexpr std::size_t header_length(std::uint8_t code) { return code == ready ? 5 : 6; }

// One form of a data message: its code and what it carries.
struct MessageShape {
    std::uint8_t code;
    Payload payload;

    constexpr std::size_t header() const { return header_length(code); }  // the data bytes after F0 before the nibbles
    constexpr std::size_t nibbles() const { return 2 * payload_size(payload); }
    constexpr std::size_t total() const { return 1 + header() + nibbles() + 1; }  // F0 to F7
};

inline constexpr MessageShape tone_message{take_request, Payload::named_tone};  // memory pp (0x60: the edit buffer), 296 bytes
inline constexpr MessageShape cz101_message{take_request_101, Payload::unnamed_tone};  // a CZ-101/1000 tone, 264 bytes
inline constexpr MessageShape operation_message{take_request_operation, Payload::operation_memory};  // 48 bytes

// Every form of a data message, the form each code is sent in first. The
// nibble count decides whether a tone has a name, whatever the code: a CZ-1
// tone sent with code 20 reads as well. The answer 30 to a download carries
// what was asked for.
inline constexpr MessageShape message_shapes[] = {
    tone_message,
    {take_request, Payload::unnamed_tone},
    cz101_message,
    {take_request_101, Payload::named_tone},
    operation_message,
    {ready, Payload::named_tone},
    {ready, Payload::unnamed_tone},
    {ready, Payload::operation_memory},
};

// The bytes after F0 before F7 of the longest message the family sends (a
// CZ-1 tone). A reader keeps no more of any message.
constexpr std::size_t longest_data() {
    std::size_t longest = 0;
    for (const MessageShape& shape : message_shapes) longest = std::max(longest, shape.header() + shape.nibbles());
    return longest;
}
inline constexpr std::size_t longest_message_data = longest_data();

// MIDI real-time bytes (F8-FF) may stand anywhere, even inside a message.
constexpr bool is_real_time(std::uint8_t byte) { return byte >= 0xF8; }
constexpr bool is_status(std::uint8_t byte) { return byte >= 0x80; }

// The channel byte 7n for channel index `channel` (0-15).
constexpr std::uint8_t channel_byte(int channel) { return static_cast<std::uint8_t>(channel_base | (channel & 0x0F)); }

// F0 44 00 00 7n code location: the start of a request or of a tone message.
std::vector<std::uint8_t> message_header(int channel, std::uint8_t code, std::uint8_t location);

// Appends each byte as two data bytes, its low nibble first.
void append_nibbles(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes);

// "0x2F": a byte as the messages' descriptions write it.
std::string hex_byte(std::uint8_t value);

// Whether `byte` may stand for a nibble of data: 0x00-0x0F.
constexpr bool is_nibble(std::uint8_t byte) { return byte <= 0x0F; }

// Decodes `nibbles` into `bytes`, each byte from two nibble bytes, low first
// (`nibbles` holds twice as many). A nibble byte above 0x0F is refused: the
// index of the first one in `nibbles`, and `bytes` left as they were.
std::optional<std::size_t> decode_nibbles(std::span<const std::uint8_t> nibbles, std::span<std::uint8_t> bytes);

// Appends a message that carries `payload` as nibble bytes: F0 44 00 00 7n
// code location, the nibbles, F7.
void append_data_message(std::vector<std::uint8_t>& out, int channel, std::uint8_t code, std::uint8_t location,
                         std::span<const std::uint8_t> payload);

// Appends the 296-byte CZ-1 tone message of `tone` for memory `location`
// (0-63, or edit_buffer) on channel index `channel`.
void append_tone_message(std::vector<std::uint8_t>& out, const Tone& tone, int channel, std::uint8_t location);

// A data message read: its form, pp (none in an answer to a download), and
// the bytes its nibbles carry.
struct DecodedMessage {
    MessageShape shape;
    std::optional<std::uint8_t> location;
    std::vector<std::uint8_t> bytes;  // payload_size(shape.payload) of them
};

// A tone read from a message.
struct DecodedTone {
    Tone tone{};                           // the name is blanks when the message held none
    std::optional<std::uint8_t> location;  // pp; none in an answer to a download
    bool named = true;                     // false: 256 nibbles, no name
};

// Why a message that begins like a data message could not be read.
struct ToneMessageFault {
    std::string reason;
    std::optional<std::size_t> at;  // the offending byte, as an index into the data, when one is
};

// Whether `data` (the bytes after F0) begins F0 44 00 00 7n, as every message
// of the CZ family does, and goes on to a code.
bool is_family_message(std::span<const std::uint8_t> data);

// Whether `data` (the bytes after F0, as far as they have come) begins
// 44 00 00 7n, as every message of the family does, as far as it goes.
bool begins_like_family_message(std::span<const std::uint8_t> data);

// How far `data` (the bytes after F0, as far as they have come) goes along
// the header 44 00 00 7n `code`, and `location` after it when given, on any
// channel n.
enum class HeaderFit { differs, so_far, whole };
HeaderFit fit_header(std::span<const std::uint8_t> data, std::uint8_t code, std::optional<std::uint8_t> location = std::nullopt);

// The channel index n of the 7n of a message of the family (`data`, the
// bytes after F0, holds at least four).
int message_channel(std::span<const std::uint8_t> data);

// Whether `data` (the bytes after F0, real-time bytes left out, up to what has
// arrived) begins as a tone message or an answer to a download does, as far
// as it goes.
bool starts_like_tone_message(std::span<const std::uint8_t> data);

// Why a tone message of `nibbles` nibble bytes cannot be read: the count
// fits no form of a tone ("fits no form (288 or 256)").
ToneMessageFault nibble_count_fault(std::size_t nibbles);
// Why an operation-memory message of `nibbles` nibble bytes cannot be read ("not 40").
ToneMessageFault operation_count_fault(std::size_t nibbles);

// Reads one whole data message of any form of message_shapes: `data` are its
// bytes after F0 up to, not including, F7, real-time bytes left out. A
// message with no data code (or too short to tell) gives nothing; one with
// such a code that cannot be read, a fault: no location byte, a nibble count
// that fits no form of its code, a nibble byte above 0x0F.
std::optional<std::variant<DecodedMessage, ToneMessageFault>> decode_data_message(std::span<const std::uint8_t> data);

// Reads one whole tone message as decode_data_message does; a message that
// starts like no tone message gives nothing, and one of code 30 that carries
// no tone (an operation memory) a fault.
std::optional<std::variant<DecodedTone, ToneMessageFault>> decode_tone_message(std::span<const std::uint8_t> data);

}  // namespace czlib::cz
