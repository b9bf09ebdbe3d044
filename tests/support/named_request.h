#pragma once
// A CZ-1 behind a cable that turns the 128-byte tone request (7n 10) into the
// named one (7n 11): the CZ-1 then answers a collection kept for a model
// without names with its named form, as no cable of the family's own does.

#include <cstdint>
#include <string>
#include <vector>

#include "core/wire.h"
#include "sim/sim_wires.h"

namespace czlib::testing {

class NamedRequest : public MidiDevice {
public:
    explicit NamedRequest(MidiDevice& device) : device_(device) {}
    void receive(std::uint8_t byte, std::vector<std::uint8_t>& reply) override {
        if (byte == cz::sysex_start) count_ = 0;
        // F0 44 00 00 7n 10 pp: the request code is the message's sixth byte.
        if (++count_ == 6 && byte == cz::send_request_101) byte = cz::send_request;
        device_.receive(byte, reply);
    }
    std::string description() const override { return device_.description(); }

private:
    MidiDevice& device_;
    std::size_t count_ = 0;
};

}  // namespace czlib::testing
