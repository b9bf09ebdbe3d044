#include "commands/patch_commands.h"

namespace czlib {

void get_patch_command(Machine&, std::int16_t, NameTable&) {}
void send_patch_command(Machine&, std::int16_t, NameTable&) {}

}  // namespace czlib
