#pragma once
// Menu choice 8 and the /load of start-up: the name table and CZPATCH.NAM
// rebuilt from the instrument's 64 memories.

#include <cstdint>
#include <string>

#include "core/machine.h"
#include "core/tone.h"

namespace czlib {

// Scans the names of all 64 memories into `names` and saves them to the names
// file. Cut short, it stores only the names that arrived whole (into the file
// as it is, the other entries kept; nothing at all when none arrived) and
// throws TransferCut saying which memories were refreshed.
void scan_and_save_names(Machine& machine, std::int16_t channel, NameTable& names);

// Menu choice 8: says that it loads, then scans and saves the names; returns
// what it stored.
std::string update_names_command(Machine& machine, std::int16_t channel, NameTable& names);

}  // namespace czlib
