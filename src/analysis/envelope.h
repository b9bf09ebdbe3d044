#pragma once
// One envelope column of the analysis screen: the eight steps of a pitch,
// wave or amplitude envelope, each as a rate and a level on the 0-99 scale of
// the instrument's panel, with the sustain and end steps marked.

#include <cstddef>
#include <cstdint>

#include "core/tone.h"

namespace czlib {

class Console;

enum class EnvelopeKind : std::int16_t { amplitude = 1, wave = 2, pitch = 3 };

// The first screen row of every envelope column; step i stands on row + i.
inline constexpr int envelope_first_row = 14;

// Draws the envelope whose eight rate/level byte pairs start at byte `first`
// of `tone` (its end step is in the byte before) on rows 14-21 from `column`.
// The conversions can leave 0-99 and are shown as they come out.
void show_envelope(Console& console, std::size_t first, const Tone& tone, int column, EnvelopeKind kind);

}  // namespace czlib
