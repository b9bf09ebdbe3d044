#pragma once
// A person at the simulated CZ-1's panel who chooses a tone every so often:
// the instrument offers it to whoever listens, between exchanges, and gives
// the offer up when no answer has come within two seconds.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/sim_cz1.h"
#include "sim/sim_wires.h"

namespace czlib {

class PanelOffers : public MidiDevice {
public:
    static constexpr std::chrono::seconds patience{2};

    PanelOffers(SimCz1& cz1, std::chrono::milliseconds every) : cz1_(cz1), every_(every) {}

    void receive(std::uint8_t byte, std::vector<std::uint8_t>& reply) override { cz1_.receive(byte, reply); }
    std::string description() const override;
    void act(Clock::time_point now, std::vector<std::uint8_t>& sent) override;
    std::optional<Clock::time_point> next_act() const override;

private:
    SimCz1& cz1_;
    std::chrono::milliseconds every_;
    std::optional<Clock::time_point> next_offer_;  // from the first act
    std::optional<Clock::time_point> give_up_at_;  // of the offer under way
};

}  // namespace czlib
