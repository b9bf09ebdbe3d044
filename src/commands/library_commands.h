#pragma once
// Menu choices 5, 6 and 7: send a library, edit one, fill one from a bank.

#include <cstdint>
#include <string>
#include <vector>

#include "core/tone.h"
#include "core/machine.h"
#include "store/library.h"

namespace czlib {

class Console;

// Menu choice 5: picks a library and uploads each of its tones to its memory,
// then gives an account of what was sent and what was not.
void send_library_command(Machine& machine, std::int16_t channel, NameTable& names);
// Menu choice 6: picks a library and changes its entries one at a time, each
// change reported below the next prompt; returns the report of the last.
std::string edit_library_command(Console& console);
// Menu choice 7: fills a chosen library with the 64 records of one disk bank;
// returns what it set, or nothing when the user went back.
std::string set_library_command(Console& console);

// "library 1 (memories 1-2) and library 3 (memory 5)"
std::string record_uses_text(const std::vector<RecordUse>& uses);

}  // namespace czlib
