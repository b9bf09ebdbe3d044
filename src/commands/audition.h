#pragma once
// Letting the instrument play a tone without keeping it: an upload to its
// edit buffer (location 0x60, the sound being played), which changes no
// memory and no name.

#include <cstdint>

#include "core/machine.h"
#include "core/tone.h"

namespace czlib {

// Uploads `tone` to the edit buffer of the instrument on channel index
// `channel`. Throws TransferCut as cz_send_tone does.
void send_to_edit_buffer(Machine& machine, std::int16_t channel, const Tone& tone);

// Uploads `tone` to the edit buffer with the keyboard held back: a key
// pressed meanwhile waits for the view instead of cutting the exchange
// short. An instrument that has not answered within two seconds cuts it
// short instead (TransferCut).
void audition_tone(Machine& machine, std::int16_t channel, const Tone& tone);

}  // namespace czlib
