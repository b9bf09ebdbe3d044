#pragma once
// The library file CZPATCH.LIB: headerless 128-byte library records, each
// 64 signed 16-bit record numbers of CZPATCH.DAT (least significant byte
// first, 0 for none), one per memory location, with its backup CZPBAK.LIB
// made in every change. A missing file reads as empty and is created when
// the first library is written. Every failure raises FileError.

#include <array>
#include <cstdint>
#include <vector>

#include "core/numbering.h"
#include "core/tone.h"
#include "store/collection.h"

namespace czlib {

inline constexpr std::size_t library_size = 2 * memory_locations;
// The dialogues offer libraries 1 to 64, whatever the file's length.
inline constexpr std::int16_t libraries_offered = 64;

// Entry k is the record number for memory location k + 1.
using Library = std::array<std::int16_t, memory_locations>;

// Library index + 1; the part of it past the end of the file reads as 0.
Library read_library(int index);

// Writes library index + 1 in one change with its backup; a write past the
// end fills the bytes between with zeros (empty libraries).
void write_library(const CollectionWriter& writer, int index, const Library& entries);

// The entries of one library that hold a record.
struct RecordUse {
    int library;  // index from 0
    std::vector<MemoryIndex> memories;
};

// Every library in CZPATCH.LIB with an entry that holds `record`, in the
// order of the file, each with its memories in order.
std::vector<RecordUse> libraries_using(RecordIndex record);

}  // namespace czlib
