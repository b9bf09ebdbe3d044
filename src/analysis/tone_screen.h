#pragma once
// Menu choice 3: a tone's parameters on one screen, from the patch bank file
// or fresh from one of the instrument's memories.

#include <cstddef>
#include <cstdint>

#include "core/tone.h"
#include "platform/machine.h"

namespace czlib {

class Console;

// Prints "First=... Second=..." for the oscillator whose two waveform bytes
// are bytes `first` and `second` of `tone`. Codes the instrument does not
// use print nothing after their "=".
void show_waveform(Console& console, std::size_t first, std::size_t second, const Tone& tone);

// Draws the analysis screen of `tone` and waits for one key. Rows that run
// past column 80 wrap onto the next row as the console does.
void show_tone(Console& console, const Tone& tone);

// Asks for a disk record or a memory location and shows that tone. A tone
// from the instrument that did not arrive whole is not drawn: TransferCut
// goes to the caller. Never changes a tone, a file or the name table.
void analyze_command(Machine& machine, std::int16_t channel, const NameTable& names);

}  // namespace czlib
