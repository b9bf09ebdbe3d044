#pragma once
// The quick proof, from a tone's bytes, of which items hold only what a
// panel sets, so that beyond_panel (params/text.h) decodes in full only the
// others: a bank of 32,767 records is checked in about the time it is read.
//
// Its tables are made once, from `decode` and `reading_beyond_panel`
// themselves: for each item with a sole byte (items.h `sole_byte`) every
// value of that byte; for a level every value of its byte on the end step
// and off it; for a sustain every set of sustain bits. The waveforms are
// decoded, and the fall flags compared with `panel_fall_flags`. So the
// screen reads no byte differently from the items.

#include <bitset>

#include "core/tone.h"

namespace czlib {

// Items by their place in items().
using ItemFlags = std::bitset<160>;

// Exactly the items in which beyond_panel(tone, item) finds something.
ItemFlags items_beyond_panel(const Tone& tone);

}  // namespace czlib
