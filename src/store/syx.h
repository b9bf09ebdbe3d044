#pragma once
// The interchange format of tones: system exclusive files (.syx) as owners of
// the instrument pass them around, with one tone or a whole memory in them.
// The tone messages are those of core/wire.h; the nibble count decides whether
// a name is present, whatever the code, so a CZ-1 tone sent with code 20 reads
// as well. Every other message is skipped.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/tone.h"

namespace czlib {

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

}  // namespace czlib
