#pragma once
// The analysis screen: a tone's parameters on one screen.

#include "core/tone.h"

namespace czlib {

class Console;

// Draws the analysis screen of `tone` and waits for one key. Rows that run
// past column 80 wrap onto the next row as the console does. Codes the
// instrument does not use print nothing after their "=".
void show_tone(Console& console, const Tone& tone);

}  // namespace czlib
