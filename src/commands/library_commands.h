#pragma once
// Menu choices 5, 6 and 7: send a library, edit one, fill one from a bank.

#include <cstdint>

#include "core/tone.h"
#include "platform/machine.h"

namespace czlib {

class Console;

void send_library_command(Machine& machine, std::int16_t channel, NameTable& names);
void edit_library_command(Console& console);
void set_library_command(Console& console);

}  // namespace czlib
