/*
 * Opens the simulated interface for names that ask for it; other names throw PortError, and the
 * list of ports is empty.
 */
#include "platform/midi_ports.h"

#include "platform/errors.h"
#include "platform/sim_port.h"

namespace czlib {

std::vector<MidiPortInfo> list_midi_ports() { return {}; }

std::unique_ptr<MpuPort> open_midi_port(const std::string& name) {
    if (is_sim_port_name(name)) return open_sim_port(name);
    throw PortError("MIDI port " + name + ": not supported yet");
}

std::unique_ptr<MpuPort> open_default_midi_port() { return open_sim_port("sim"); }

}  // namespace czlib
