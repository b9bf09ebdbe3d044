#pragma once
// The MIDI channel setting and its file CZMIDICH.DAT: one character in DOS
// text mode, whose code is the channel index (channel - 1).

#include <cstdint>

namespace czlib {

class Console;

inline constexpr char channel_file[] = "CZMIDICH.DAT";

// The index stored in CZMIDICH.DAT, or -1 when the file is missing or empty.
std::int16_t read_channel();

// Stores the index; throws FileError when the file cannot be written.
void write_channel(std::int16_t index);

// The channel index to use at start-up when none is given: the file's, or
// channel 1 (index 0) when the file holds nothing usable. The file is not written.
std::int16_t stored_channel_or_default();

// Menu choice 9: asks for the channel, stores it in `channel` and the file.
// A file that cannot be written is reported; the new channel stays in effect.
void change_channel(Console& console, std::int16_t& channel);

}  // namespace czlib
