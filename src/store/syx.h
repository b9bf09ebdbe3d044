#pragma once
// The interchange format of tones: system exclusive files (.syx) as owners of
// the instrument pass them around, with one tone or a whole memory in them,
// and Standard MIDI Files that carry the same messages (store/smf.h).
// The tone messages are those of core/wire.h; the nibble count decides whether
// a name is present, whatever the code, so a CZ-1 tone sent with code 20 reads
// as well. Every other message is skipped and counted by its kind.

#include <array>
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

// The kinds of messages that hold no tone, as they are counted.
enum class Skipped : std::uint8_t {
    operation_memory,  // 7n 22 pp, or an answer 7n 30, with 40 nibbles: a CZ-1 operation memory
    request,           // 7n 10, 11 or 12: a request for a tone or an operation memory
    mode,              // 7n 4D: a mode change
    other_cz,          // any other message of the CZ family
    other,             // a system exclusive message of another maker or family
};
inline constexpr std::size_t skipped_kinds = 5;

// At most this many reports are kept for one file, so that a file of broken
// messages cannot fill the memory; the others are only counted.
inline constexpr std::size_t syx_reports_kept = 20;

struct SyxContents {
    std::vector<SyxTone> tones;  // in the order of the file
    std::vector<SyxReport> reports;  // the first syx_reports_kept
    std::size_t reports_left_out = 0;  // the broken messages after those
    std::array<std::size_t, skipped_kinds> skipped{};  // by Skipped
};

// Every tone message in `bytes`, and a report for each message that begins
// like one but is cut short, holds a nibble byte above 0x0F, or has a length
// that fits no form. MIDI real-time bytes (F8-FF) inside a message are
// ignored, as a receiver does.
SyxContents read_syx(std::span<const std::uint8_t> bytes);

// The 64 tones of a whole memory image, in the order of the memories: exactly
// 64 tones, addressed to memories 1-64 (0x00-0x3F) once each, in any order.
// Nothing for any other set of tones.
std::optional<std::vector<Tone>> memory_image(const std::vector<SyxTone>& tones);

// The tones of a file that is a Standard MIDI File (it begins with "MThd") or
// otherwise a .syx file; offsets are the file's own, and the MIDI file's
// structural faults come first among the reports.
SyxContents read_tone_file(std::span<const std::uint8_t> file);

}  // namespace czlib
