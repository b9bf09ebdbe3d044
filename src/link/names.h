#pragma once
// The table of the names of the 64 tones in the instrument's memory, and its
// file CZPATCH.NAM (the 1024 bytes of the table, no header).

#include <cstdint>

#include "core/tone.h"
#include "platform/machine.h"

namespace czlib {

class Console;

inline constexpr char names_file[] = "CZPATCH.NAM";

// Fills the table from CZPATCH.NAM; a shorter file fills only the first part,
// a missing one leaves the table as it is. Throws FileError.
void load_names(NameTable& names);

// Writes the table to CZPATCH.NAM, creating it when missing. Throws FileError.
void save_names(const NameTable& names);

// Downloads all 64 tones, rebuilds the table from their names and saves it.
// Cut short, it keeps the names that arrived whole, saves, and throws TransferCut.
void scan_cz_names(Machine& machine, std::int16_t channel, NameTable& names);

// The list screen of the table.
void show_cz_names(Console& console, const NameTable& names);

}  // namespace czlib
