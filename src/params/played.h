#pragma once
// What a tone plays, as the firmware reads it: the one reading of the end
// step and of which bytes the instrument plays, for every screen and report.
//
// An envelope ends on the step that bits 0-3 of its end byte name (plus
// one); where they name none (9-16) all eight steps run. The firmware never
// plays the end step's level byte nor its fall flag (the envelope always
// falls to 0 there), nor the rate and level bytes of the steps after it, nor
// the fall flags past it; nor the modulation bits while a single line
// sounds. The name is not among the 128 bytes.

#include "core/cz_models.h"
#include "core/tone.h"
#include "params/byte_map.h"

namespace czlib {

// The end step of the `module` envelope of line `line`: 1-8, or 9-16 where
// the end byte names no step.
int end_step(const Tone& tone, int line, Module module);

// The tone's 128 parameter bytes with every bit the instrument does not play
// cleared, so that two tones that differ only there compare equal.
cz::Cz101Tone played_bytes(const Tone& tone);

}  // namespace czlib
