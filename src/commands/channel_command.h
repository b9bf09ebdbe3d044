#pragma once
// Menu choice 9: the MIDI channel the instrument is addressed on.

#include <string>

#include "core/numbering.h"

namespace czlib {

class Console;

// Asks for the channel, stores it in `channel` and in the channel file. A file
// that cannot be written is reported; the new channel stays in effect.
// Returns what was set and stored, or nothing when the file failed or the
// user went back (Esc or 0), the channel as it was.
std::string change_channel(Console& console, Channel& channel);

// "channel 5 is used for now": what a notice of a channel file that failed adds.
std::string used_for_now(Channel channel);

}  // namespace czlib
