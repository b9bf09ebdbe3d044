#include "commands/library_commands.h"

namespace czlib {

void send_library_command(Machine&, std::int16_t, NameTable&) {}
void edit_library_command(Console&) {}
void set_library_command(Console&) {}

}  // namespace czlib
