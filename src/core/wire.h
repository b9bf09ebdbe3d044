#pragma once
// The CZ-1's system exclusive messages as bytes: the message bytes, the nibble
// coding of tone data, and the one decoder of tone messages that the link,
// the .syx reader and the simulated instrument all read tones with.
//
// A tone message is F0 44 00 00 7n, a code, the nibble bytes of the tone (low
// nibble first) and F7, where n is the MIDI channel index:
//   code 21 pp: a CZ-1 tone for memory pp (0x60: the edit buffer), 288 nibble
//               bytes, name included: 296 bytes in all;
//   code 20 pp: a CZ-101/1000 tone, 256 nibble bytes and no name: 264 bytes;
//   code 30:    the instrument's answer to a download, with 288 or 256 nibbles.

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
inline constexpr std::size_t operation_memory_size = 20;

// The bytes after F0 that every message of this family begins with.
inline constexpr std::uint8_t prefix[] = {casio, 0x00, 0x00};

inline constexpr std::size_t named_nibbles = 2 * tone_size;    // a CZ-1 tone and its name
inline constexpr std::size_t unnamed_nibbles = 2 * name_offset;  // the 128 bytes of every model
inline constexpr std::size_t tone_message_size = 8 + named_nibbles;  // F0 ... 21 pp, nibbles, F7
inline constexpr std::size_t operation_nibbles = 2 * operation_memory_size;
// The bytes after F0 before F7 of the longest message the family sends: a
// CZ-1 tone. A reader keeps no more of any message.
inline constexpr std::size_t longest_message_data = tone_message_size - 2;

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

// The bytes as nibble bytes, each byte's low nibble first.
std::vector<std::uint8_t> nibbles_of(std::span<const std::uint8_t> bytes);

// One byte from its two nibble bytes, low first.
constexpr std::uint8_t decode_nibble_pair(std::uint8_t low, std::uint8_t high) {
    return static_cast<std::uint8_t>(low + (high << 4));
}

// Appends a message that carries `payload` as nibble bytes: F0 44 00 00 7n
// code location, the nibbles, F7.
void append_data_message(std::vector<std::uint8_t>& out, int channel, std::uint8_t code, std::uint8_t location,
                         std::span<const std::uint8_t> payload);

// Appends the 296-byte CZ-1 tone message of `tone` for memory `location`
// (0-63, or edit_buffer) on channel index `channel`.
void append_tone_message(std::vector<std::uint8_t>& out, const Tone& tone, int channel, std::uint8_t location);

// A tone read from a message.
struct DecodedTone {
    Tone tone{};                           // the name is blanks when the message held none
    std::optional<std::uint8_t> location;  // pp; none in an answer to a download
    bool named = true;                     // false: 256 nibbles, no name
};

// Why a message that begins like a tone message could not be read.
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

// How many data bytes stand before the nibbles in a message with `code`:
// 44 00 00 7n code, and pp after the send codes.
std::size_t tone_header_length(std::uint8_t code);

// Whether `data` (the bytes after F0, real-time bytes left out, up to what has
// arrived) begins as a tone message or an answer to a download does, as far
// as it goes.
bool starts_like_tone_message(std::span<const std::uint8_t> data);

// Why a tone message of `nibbles` nibble bytes cannot be read: the count fits no form.
ToneMessageFault nibble_count_fault(std::size_t nibbles);

// Reads one whole message: `data` are its bytes after F0 up to, not including,
// F7, real-time bytes left out. A message that is no tone message at all (or
// too short to tell) gives nothing; one that is, but cannot be read, a fault.
std::optional<std::variant<DecodedTone, ToneMessageFault>> decode_tone_message(std::span<const std::uint8_t> data);

}  // namespace czlib::cz
