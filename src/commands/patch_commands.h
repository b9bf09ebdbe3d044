#pragma once
// Menu choices 1 and 2: a tone from the instrument to the patch bank file,
// and one from the file to a memory location.

#include <cstdint>

#include "core/tone.h"
#include "platform/machine.h"

namespace czlib {

void get_patch_command(Machine& machine, std::int16_t channel, NameTable& names);
void send_patch_command(Machine& machine, std::int16_t channel, NameTable& names);

}  // namespace czlib
