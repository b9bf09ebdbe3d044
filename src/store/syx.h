#pragma once
// The interchange format of tones: system exclusive files (.syx) as owners of
// the instrument pass them around, with one tone or a whole memory in them.
//
// A tone message is F0 44 00 00 7n, a code, the nibble bytes of the tone (low
// nibble first, as on the wire) and F7, where n is the MIDI channel index:
//   code 21 pp: a CZ-1 tone for memory pp (0x60: the edit buffer), 288 nibble
//               bytes, name included: 296 bytes;
//   code 20 pp: a CZ-101/1000 tone, 256 nibble bytes and no name: 264 bytes;
//   code 30:    the instrument's own answer to a download, as captured,
//               with 288 or 256 nibble bytes.
// The nibble count decides whether a name is present, whatever the code, so a
// CZ-1 tone sent with code 20 reads as well. Every other message is skipped.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/tone.h"

namespace czlib {

inline constexpr std::uint8_t syx_edit_buffer = 0x60;
inline constexpr std::size_t syx_tone_message_size = 296;
// The name of a tone from a form that carries none.
inline constexpr std::uint8_t syx_missing_name_fill = ' ';

struct SyxTone {
    Tone tone{};
    std::size_t offset = 0;                // where its message begins
    std::optional<std::uint8_t> location;  // pp; none in a captured answer
    bool named = true;                     // false: the message held no name
};

// A message that looked like a tone but could not be read, and why.
struct SyxReport {
    std::size_t offset = 0;  // where the message begins
    std::string reason;
};

struct SyxContents {
    std::vector<SyxTone> tones;  // in the order of the file
    std::vector<SyxReport> reports;
};

// Every tone message in `bytes`, and a report for each message that begins
// like one but is cut short, holds a nibble byte above 0x0F, or has a length
// that fits no form. MIDI real-time bytes (F8-FF) inside a message are
// ignored, as a receiver does.
SyxContents read_syx(std::span<const std::uint8_t> bytes);

// Appends the 296-byte CZ-1 tone message of `tone` for memory `location`
// (0-63, or syx_edit_buffer) on channel index `channel` (0-15).
void append_syx_tone(std::vector<std::uint8_t>& file, const Tone& tone, std::int16_t channel, std::uint8_t location);

}  // namespace czlib
