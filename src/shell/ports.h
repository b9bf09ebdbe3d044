#pragma once
// Finding and opening the MIDI port a run talks through.

#include <memory>
#include <string>
#include <vector>

#include "core/mpu_port.h"
#include "platform/midi/alsa_midi_port.h"

namespace czlib {

// Every raw MIDI port on the system. Throws PortError when the sound system
// cannot be asked.
std::vector<MidiPortInfo> list_midi_ports();

// Opens a port by the name --midi=PORT takes: "sim" (or "sim:..."), an ALSA
// raw MIDI name "hw:C,D" or "hw:C,D,S", or a device path. Throws PortError
// naming the port and the system's reason.
std::unique_ptr<MpuPort> open_midi_port(const std::string& name);

// The first raw MIDI port found; the simulated interface when there is none.
std::unique_ptr<MpuPort> open_default_midi_port();

}  // namespace czlib
