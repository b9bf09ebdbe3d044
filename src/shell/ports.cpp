/*
 * Chooses the port implementation by the form of its name and wraps it in the pauses of Pacing.
 * Without a name, the first listed ALSA port goes through the same opening path; an empty or
 * failed listing gives a NoMidiPort instead.
 */
#include "shell/ports.h"

#include <poll.h>

#include <cerrno>

#include "core/errors.h"
#include "core/shown_name.h"
#include "platform/midi/raw_midi_port.h"
#include "sim/sim_port.h"

namespace czlib {

namespace {

// No MIDI port at all: the interface resets, so that the menu starts and the
// disk choices work, and every byte sent fails with what to do about it.
class NoMidiPort : public MpuPort {
public:
    // A command leaves one acknowledge waiting, which turns the status to 0; the first read_data
    // takes it, and later reads give 0xFF.
    std::uint8_t read_status() override { return acknowledge_waiting_ ? 0 : mpu::receive_empty; }
    std::uint8_t read_data() override {
        if (!acknowledge_waiting_) return 0xFF;
        acknowledge_waiting_ = false;
        return static_cast<std::uint8_t>(mpu::acknowledge);
    }
    void write_data(std::uint8_t) override { throw PortError(no_midi_port_advice()); }
    void write_message(std::span<const std::uint8_t>) override { throw PortError(no_midi_port_advice()); }
    void write_command(std::uint8_t) override { acknowledge_waiting_ = true; }
    // Nothing ever arrives here, so without a waiting acknowledge only a key, the deadline or a
    // signal ends the wait.
    void wait(WaitFor, KeySource* keys, std::optional<Clock::time_point> deadline) override {
        if (acknowledge_waiting_) return;
        if (keys)
            keys->wait_for_key_or({}, poll_timeout_until(deadline));
        else if (::poll(nullptr, 0, poll_timeout_until(deadline)) < 0 && errno != EINTR)
            throw PortError("MIDI port none: cannot wait: " + system_reason(errno));
    }
    std::string name() const override { return "none"; }
    std::string description() const override { return "no raw MIDI port found; the disk choices work"; }

private:
    bool acknowledge_waiting_ = false;
};

}  // namespace

std::vector<MidiPortInfo> list_midi_ports() { return list_alsa_midi_ports(); }

std::unique_ptr<MpuPort> open_midi_port(const std::string& name, Pacing pacing) {
    std::unique_ptr<MpuPort> port;
    // Tested before the slash, so a simulator name containing one is not opened as a device.
    // "/dev/snd/midiC1D0" goes to the device branch, "hw:1,0" to ALSA, where null means no such
    // port.
    if (is_sim_port_name(name))
        port = open_sim_port(name);
    else if (name.find('/') != std::string::npos)
        port = open_raw_midi_device(name);
    else if (!(port = open_alsa_midi_port(name)))
        throw PortError("MIDI port " + shown_name(name) + ": cannot open: there is no port of that name (czlib --list-midi lists the "
                        "ports; a device file is named by its path, such as /dev/snd/midiC1D0)");
    return paced_port(std::move(port), pacing);
}

std::unique_ptr<MpuPort> open_default_midi_port(Pacing pacing) {
    std::vector<MidiPortInfo> ports;
    try {
        ports = list_midi_ports();
    } catch (const PortError&) {
        // No sound system to ask: no port.
    }
    // Outside the try: a listed port that fails to open throws rather than passing for none.
    if (!ports.empty()) return open_midi_port(ports.front().name, pacing);
    // Returned without the pacing wrapper, since is_no_midi_port looks at the object's own type.
    return std::make_unique<NoMidiPort>();
}

bool is_no_midi_port(const MpuPort& port) { return dynamic_cast<const NoMidiPort*>(&port) != nullptr; }

std::string no_midi_port_advice() {
    return "No MIDI port: connect the interface, see czlib --list-midi, or use --midi=sim.";
}

}  // namespace czlib
