#pragma once
// The channel file CZMIDICH.DAT: one character in DOS text mode, whose code
// is the channel's index. Index 10 is stored as CR LF.

#include <optional>

#include "core/numbering.h"
#include "store/collection.h"

namespace czlib {

// The channel stored in CZMIDICH.DAT, or nothing when the file is missing or
// empty or its code is no channel (an index past 15, such as the 255 a bad
// argument once stored). Throws FileError, as for every file of the
// collection, when it cannot be read or is no plain file (a link, a
// directory): it is never taken for channel 1 then.
std::optional<Channel> read_channel();

// Stores the channel, replacing the file as one step; throws FileError when
// it cannot be written.
void write_channel(const CollectionWriter& writer, Channel channel);

// The channel to use when none is given: the file's, or channel 1 when the
// file holds none. The file is not written. Throws as read_channel does.
Channel stored_channel_or_default();

}  // namespace czlib
