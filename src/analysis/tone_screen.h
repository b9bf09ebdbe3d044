#pragma once
// Errors: none; any 144 bytes draw, within 80 columns.
// The analysis screen: a tone's parameters on one screen.

#include <array>

#include "core/tone.h"
#include "params/byte_map.h"

namespace czlib {

class Console;

// The six envelope columns, left to right, each from its heading's column.
struct EnvelopeColumn {
    int line;
    Module module;
    int column;
};
inline constexpr std::array<EnvelopeColumn, 6> envelope_columns{{
    {1, Module::dco, 1},
    {1, Module::dcw, 15},
    {1, Module::dca, 29},
    {2, Module::dco, 43},
    {2, Module::dcw, 57},
    {2, Module::dca, 71},
}};

// Draws the analysis screen of `tone` and waits for one key, which row 25
// asks for ("Press any key to go on."). Whatever the
// bytes hold, every item stays within its place and every row within column
// 80 (see show_envelope for the envelope cells; a vibrato line of three
// three-digit values shortens Delay and Depth to Del and Dep). Codes the
// instrument does not use print nothing after their "=".
void show_tone(Console& console, const Tone& tone);

}  // namespace czlib
