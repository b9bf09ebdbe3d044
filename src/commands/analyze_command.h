#pragma once
// Menu choice 3: a tone's parameters on one screen, from the patch bank file
// or fresh from one of the instrument's memories.

#include <cstdint>

#include "core/machine.h"
#include "core/tone.h"

namespace czlib {

// Asks for a disk record or a memory location and shows that tone. A tone
// from the instrument that did not arrive whole is not drawn: TransferCut
// goes to the caller. Never changes a tone, a file or the name table.
void analyze_command(Machine& machine, std::int16_t channel, const NameTable& names);

}  // namespace czlib
