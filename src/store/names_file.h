#pragma once
// The names file CZPATCH.NAM: the 1024 bytes of the name table (the names of
// the tones in the instrument's 64 memories), entry 0 first, no header.

#include <span>

#include "core/numbering.h"
#include "core/tone.h"
#include "store/collection.h"

namespace czlib {

// Fills the table from CZPATCH.NAM; a shorter file fills only the first part,
// a missing one leaves the table as it is. Throws FileError.
void load_names(NameTable& names);

// Writes the table to CZPATCH.NAM, creating it when missing. Throws FileError.
void save_names(const CollectionWriter& writer, const NameTable& names);

// Writes the entries `locations` of `names` into CZPATCH.NAM as it is
// now, keeping its other entries. Throws FileError.
void save_name_entries(const CollectionWriter& writer, const NameTable& names, std::span<const MemoryIndex> locations);

}  // namespace czlib
