#pragma once
// The CZ-1's own MIDI save image: the whole instrument as 128 system
// exclusive messages, 22,016 bytes. czlib writes the 64 tone messages first,
// memory A1 to H8, each F0 44 00 00 7n 21 pp, 288 nibble bytes, F7 (296
// bytes), then the 64 operation-memory messages, memory 1 to 64, each
// F0 44 00 00 7n 22 pp, 40 nibble bytes, F7 (48 bytes), pp counting from 0
// in both. It reads the messages in any order, as they carry their pp.
// The other models keep neither names nor operation memories: their image
// holds their memories' tones alone, in their own form.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "core/cz_models.h"
#include "core/models.h"
#include "core/tone.h"
#include "core/wire.h"

namespace czlib {

inline constexpr std::size_t memory_image_size = memory_locations * (cz::tone_message.total() + cz::operation_message.total());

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

// The save image of a model without names or operation memories: for each of
// its memories, in the order of their locations, its tone in that model's own
// message, F0 44 00 00 7n 20 pp, 256 nibble bytes, F7 (264 bytes). Nothing in
// it names the model: its locations, the whole set of one model's memories, do.
struct UnnamedImage {
    std::map<std::uint8_t, cz::Cz101Tone> tones;  // by location pp
};

std::vector<std::uint8_t> write_unnamed_image(const UnnamedImage& image, int channel);

// Reads such an image: every message must be a tone in that form (code 0x20,
// 256 nibble bytes), each location at most once, in any order; MIDI real-time
// bytes are passed over. Throws Error as read_memory_image does.
UnnamedImage read_unnamed_image(std::span<const std::uint8_t> bytes, const std::string& file);

// An image of either kind, told apart by its first message: an image that
// begins with a tone of code 0x20 is read as one of a model without names,
// any other as the CZ-1's.
using InstrumentImage = std::variant<MemoryImage, UnnamedImage>;
InstrumentImage read_instrument_image(std::span<const std::uint8_t> bytes, const std::string& file);

// The models `image` was made from, as far as it can tell: the model with
// names and operation memories for a CZ-1 image; for one without names, each
// model whose memories are exactly the image's locations (several, where
// models keep the same memories); none for an image of part of them.
std::vector<cz::Model> models_made_from(const InstrumentImage& image);

}  // namespace czlib
