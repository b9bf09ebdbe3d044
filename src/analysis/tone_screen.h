#pragma once
// Menu choice 3: a tone's parameters on one screen.

#include <cstdint>

#include "link/tone.h"
#include "platform/machine.h"

namespace czlib {

class Console;

void analyze_command(Machine& machine, std::int16_t channel, NameTable& names);

}  // namespace czlib
