#pragma once
// Menu choices 1, 2 and 4: a tone from the instrument to the patch bank file,
// one from the file to a memory location, and one deleted from the file.

#include <cstdint>
#include <string>

#include "core/machine.h"
#include "core/tone.h"

namespace czlib {

// Each choice returns what it changed, in a line or two for the prompt band,
// or nothing when it changed nothing.

class Console;

// Menu choice 1: picks a memory, downloads its tone and stores it into a
// chosen record of the patch bank (the one past the last appends).
std::string get_patch_command(Machine& machine, std::int16_t channel, NameTable& names);

// Menu choice 2: picks a record and uploads it to a chosen memory, whose
// name-table entry then names it.
std::string send_patch_command(Machine& machine, std::int16_t channel, NameTable& names);

// Menu choice 4: picks a record and deletes it. The last whole record is cut
// off the file; any other becomes an emptied slot of zero bytes.
std::string delete_patch(Console& console);

}  // namespace czlib
