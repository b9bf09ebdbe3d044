#pragma once
// Finding and opening the MIDI port a run talks through.

#include <memory>
#include <string>
#include <vector>

#include "core/mpu_port.h"
#include "platform/midi/alsa_midi_port.h"
#include "platform/midi/paced_port.h"

namespace czlib {

// Every raw MIDI port on the system. Throws PortError when the sound system
// cannot be asked.
std::vector<MidiPortInfo> list_midi_ports();

// Opens a port by the name --midi=PORT takes: "sim" (or "sim:..."), an ALSA
// raw MIDI name "hw:C,D" or "hw:C,D,S", or a device path, with the pauses of
// `pacing` after what is sent. Throws PortError naming the port and the
// system's reason.
std::unique_ptr<MpuPort> open_midi_port(const std::string& name, Pacing pacing = {});

// The first raw MIDI port found; when there is none, a port that says so at
// every exchange (is_no_midi_port), never a made-up instrument.
std::unique_ptr<MpuPort> open_default_midi_port(Pacing pacing = {});

// Whether `port` is the stand-in for a missing MIDI port.
bool is_no_midi_port(const MpuPort& port);

// What to do without a MIDI port, in one line of at most 80 characters.
std::string no_midi_port_advice();

}  // namespace czlib
