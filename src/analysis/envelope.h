#pragma once
// One envelope column of the analysis screen: the eight steps of a pitch,
// wave or amplitude envelope, each as a rate and a level on the 0-99 scale of
// the instrument's panel, with the sustain and end steps marked.

#include "core/tone.h"
#include "params/byte_map.h"

namespace czlib {

class Console;

// The first screen row of every envelope column; step i stands on row + i.
inline constexpr int envelope_first_row = 14;
// The columns of one envelope: from its heading to the next one's, or to
// column 80 for the last.
inline constexpr int envelope_column_width = 14;

// Draws the `module` envelope of line `line` (1 or 2) of `tone` on rows
// 14-21 from `column`. The conversions can leave 0-99 and are shown as they
// come out; each step stays within its column's width and column 80.
void show_envelope(Console& console, const Tone& tone, int line, Module module, int column);

}  // namespace czlib
