#pragma once
// One envelope drawn as a graph: time across, level up, the sustain step
// held for a while, the end step falling to 0, the steps' ends numbered and
// the sustain and end steps marked S and E on the line beneath.

#include "core/canvas.h"
#include "core/tone.h"
#include "params/tables.h"

namespace czlib {

struct GraphBox {
    int column;  // the top left cell of the title row
    int row;
    int width;   // cells across
    int height;  // rows: title, plot rows, the marker row
};

// Draws the envelope of `module` of line `line` (1 or 2) of `tone` in `box`,
// with the block and box-drawing glyphs of code page 437 when `glyphs`,
// otherwise in plain ASCII.
void draw_envelope_graph(Canvas& canvas, const GraphBox& box, const Tone& tone, int line, Module module, bool glyphs);

}  // namespace czlib
