#pragma once
// The CZ-1's own MIDI save image: the whole instrument as 128 system
// exclusive messages, 22,016 bytes. czlib writes the 64 tone messages first,
// memory A1 to H8, each F0 44 00 00 7n 21 pp, 288 nibble bytes, F7 (296
// bytes), then the 64 operation-memory messages, memory 1 to 64, each
// F0 44 00 00 7n 22 pp, 40 nibble bytes, F7 (48 bytes), pp counting from 0
// in both. It reads the messages in any order, as they carry their pp.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/tone.h"

namespace czlib {

inline constexpr std::size_t operation_message_size = 8 + 2 * operation_memory_size;
inline constexpr std::size_t memory_image_size = memory_locations * (8 + 2 * tone_size + operation_message_size);

struct MemoryImage {
    std::array<std::optional<Tone>, memory_locations> tones;
    std::array<std::optional<OperationMemory>, memory_locations> operation_memories;
};

// The image of the tones and operation memories for channel index `channel`.
std::vector<std::uint8_t> write_memory_image(const std::array<Tone, memory_locations>& tones,
                                             const std::array<OperationMemory, memory_locations>& operation_memories,
                                             int channel);

// Reads an image: every message must be a CZ-1 tone or operation-memory
// message for a memory 0-63, each memory at most once; MIDI real-time bytes
// are passed over. Throws Error naming the offset of the first message that
// is not, with `file` in the message.
MemoryImage read_memory_image(std::span<const std::uint8_t> bytes, const std::string& file);

}  // namespace czlib
