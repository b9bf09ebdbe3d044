#pragma once
// The analysis screen: a tone's parameters on one screen.

#include <cstddef>

#include "core/tone.h"

namespace czlib {

class Console;

// Prints "First=... Second=..." for the oscillator whose two waveform bytes
// are bytes `first` and `second` of `tone`. Codes the instrument does not
// use print nothing after their "=".
void show_waveform(Console& console, std::size_t first, std::size_t second, const Tone& tone);

// Draws the analysis screen of `tone` and waits for one key. Rows that run
// past column 80 wrap onto the next row as the console does.
void show_tone(Console& console, const Tone& tone);

}  // namespace czlib
