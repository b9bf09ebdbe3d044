#include "shell/ports.h"

#include "platform/midi/alsa_midi_port.h"
#include "core/errors.h"
#include "platform/midi/raw_midi_port.h"
#include "sim/sim_port.h"

namespace czlib {

namespace {

// The simulated interface standing in because no port was found; it says
// so in the banner.
class StandInPort : public MpuPort {
public:
    explicit StandInPort(std::unique_ptr<MpuPort> simulated) : simulated_(std::move(simulated)) {}

    std::uint8_t read_status() override { return simulated_->read_status(); }
    std::uint8_t read_data() override { return simulated_->read_data(); }
    void write_data(std::uint8_t byte) override { simulated_->write_data(byte); }
    void write_command(std::uint8_t command) override { simulated_->write_command(command); }
    void wait(WaitFor what, KeySource* keyboard, std::optional<Clock::time_point> deadline) override {
        simulated_->wait(what, keyboard, deadline);
    }
    std::string name() const override { return simulated_->name(); }
    std::string description() const override { return "no raw MIDI port found, " + simulated_->description(); }

private:
    std::unique_ptr<MpuPort> simulated_;
};

}  // namespace

std::vector<MidiPortInfo> list_midi_ports() { return list_alsa_midi_ports(); }

std::unique_ptr<MpuPort> open_midi_port(const std::string& name) {
    if (is_sim_port_name(name)) return open_sim_port(name);
    if (name.find('/') != std::string::npos) return open_raw_midi_device(name);
    return open_alsa_midi_port(name);
}

std::unique_ptr<MpuPort> open_default_midi_port() {
    std::vector<MidiPortInfo> ports;
    try {
        ports = list_midi_ports();
    } catch (const PortError&) {
        // No sound system to ask: the simulated interface serves.
    }
    if (!ports.empty()) return open_midi_port(ports.front().name);
    return std::make_unique<StandInPort>(open_sim_port("sim"));
}

}  // namespace czlib
