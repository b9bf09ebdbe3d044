#pragma once
// The channel file CZMIDICH.DAT: one character in DOS text mode, whose code
// is the channel index (channel - 1). Index 10 is stored as CR LF.

#include <cstdint>
#include <optional>

#include "store/collection.h"

namespace czlib {

// The index stored in CZMIDICH.DAT (0-255: a byte), or nothing when the file
// is missing, empty or unreadable.
std::optional<std::int16_t> read_channel();

// Stores the index, replacing the file as one step; throws FileError when it
// cannot be written.
void write_channel(const CollectionWriter& writer, std::int16_t index);

// The channel index to use when none is given: the file's, or channel 1
// (index 0) when the file holds nothing usable. The file is not written.
std::int16_t stored_channel_or_default();

}  // namespace czlib
