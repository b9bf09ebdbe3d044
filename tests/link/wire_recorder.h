#pragma once
// The order of an exchange in both directions: each byte the instrument
// heard from the host, with how many bytes the host had taken from the
// instrument by then.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "sim/sim_mpu.h"

namespace czlib::testing {

// Each byte the host sent, with how many bytes it had taken from the
// instrument by then: the order of the exchange in both directions.
struct SentByte {
    std::uint8_t byte;
    std::size_t taken_before;
    bool operator==(const SentByte&) const = default;
};

inline void PrintTo(const SentByte& sent, std::ostream* out) { *out << std::hex << int(sent.byte) << "@" << std::dec << sent.taken_before; }

class Recorder : public MidiDevice {
public:
    explicit Recorder(MidiDevice& device) : device_(device) {}
    void receive(std::uint8_t byte, std::vector<std::uint8_t>& reply) override {
        sent.push_back({byte, sim ? sim->record().received.size() - taken_at_reset : 0});
        device_.receive(byte, reply);
    }
    std::string description() const override { return device_.description(); }
    void act(Clock::time_point now, std::vector<std::uint8_t>& sent_unasked) override { device_.act(now, sent_unasked); }
    std::optional<Clock::time_point> next_act() const override { return device_.next_act(); }

    SimMpu* sim = nullptr;
    std::size_t taken_at_reset = 0;
    std::vector<SentByte> sent;

private:
    MidiDevice& device_;
};

}  // namespace czlib::testing
