#include "analysis/tone_screen.h"

namespace czlib {

void analyze_command(Machine&, std::int16_t, NameTable&) {}

}  // namespace czlib
