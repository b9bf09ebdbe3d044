#pragma once
// ALSA raw MIDI ports, named as amidi names them: hw:C,D or hw:C,D,S.

#include <memory>
#include <string>
#include <vector>

#include "core/mpu_port.h"

namespace czlib {

// A port as --list-midi shows it.
struct MidiPortInfo {
    std::string name;         // as --midi=PORT takes it
    std::string description;  // the device's own description
};

// Every raw MIDI port that can both send and receive; a device with several
// subdevices gives one port per subdevice. Throws PortError when the sound
// cards cannot be listed.
std::vector<MidiPortInfo> list_alsa_midi_ports();

// Opens an ALSA raw MIDI port for both directions, without blocking; nothing
// when the sound system knows no port by that name. Throws PortError naming
// the port and ALSA's reason when the port is there but cannot be opened.
std::unique_ptr<MpuPort> open_alsa_midi_port(const std::string& name);

}  // namespace czlib
