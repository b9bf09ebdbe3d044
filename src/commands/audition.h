#pragma once
// Letting the instrument play a tone without keeping it, from a view that
// keeps its keys: an upload to the edit buffer (location 0x60, the sound
// being played), which changes no memory and no name.

#include <cstdint>

#include "core/machine.h"
#include "core/tone.h"

namespace czlib {

// Uploads `tone` to the edit buffer of the instrument on channel index
// `channel` with the keyboard held back: a key pressed meanwhile waits for
// the view instead of cutting the exchange short. An instrument silent for
// the machine's answer limit, at most two seconds, cuts it short instead:
// TransferCut, whose first line asks whether memory protect is on.
void audition_tone(Machine& machine, std::int16_t channel, const Tone& tone);

}  // namespace czlib
