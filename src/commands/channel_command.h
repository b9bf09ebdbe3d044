#pragma once
// Menu choice 9: the MIDI channel the instrument is addressed on.

#include <cstdint>

namespace czlib {

class Console;

// Asks for the channel, stores it in `channel` and in the channel file. A file
// that cannot be written is reported; the new channel stays in effect.
void change_channel(Console& console, std::int16_t& channel);

}  // namespace czlib
