#pragma once
// What a tone plays: its 128 parameter bytes with every byte the instrument
// does not read cleared, so that two tones that differ only there compare
// equal. Cleared are the rate and level bytes of the steps after each
// envelope's end step, the fall flags from the end step on, and the
// modulation bits while a single line sounds; the name is not among the 128.

#include "core/cz_models.h"
#include "core/tone.h"

namespace czlib {

cz::Cz101Tone played_bytes(const Tone& tone);

}  // namespace czlib
