#pragma once
// A machine for the commands: the test screen and a simulated CZ-1 (on
// MIDI channel 1, channel index 0) behind the simulated MPU-401, in a fresh
// current directory.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "link/mpu.h"
#include "core/tone.h"
#include "core/errors.h"
#include "support/screen_console.h"
#include "sim/sim_cz1.h"
#include "support/probed_sim_mpu.h"
#include "support/temp_dir.h"

namespace czlib::testing {

// Passes the first `exchanges` messages on to the instrument, then keeps it
// deaf: an instrument switched off part way through.
class FallsSilent : public MidiDevice {
public:
    FallsSilent(MidiDevice& device, int exchanges) : device_(device), exchanges_left_(exchanges) {}
    void receive(std::uint8_t byte, std::vector<std::uint8_t>& reply) override {
        if (byte == cz::sysex_start) --exchanges_left_;
        if (exchanges_left_ >= 0) device_.receive(byte, reply);
    }
    std::string description() const override { return "an instrument that falls silent"; }

private:
    MidiDevice& device_;
    int exchanges_left_;
};


struct CommandTest : ::testing::Test {
    void SetUp() override { mpu_reset(sim); }

    void type_lines(const std::vector<std::string>& lines) {
        for (const auto& line : lines) console.type_line(line);
    }
    // Lines typed once the program waits with nothing arriving, that is
    // after a transfer: a key typed ahead would cut the transfer short.
    void type_after_transfer(const std::vector<std::string>& lines) {
        for (const auto& line : lines) console.press_when_idle(line + "\n");
    }

    // The memory locations (0-63) that the host sent an upload request for, in order.
    std::vector<int> upload_locations() const {
        const std::vector<std::uint8_t>& sent = sim.record().sent;
        const std::vector<std::uint8_t> request{cz::sysex_start, cz::casio, 0, 0, cz::channel_base, cz::take_request};
        std::vector<int> locations;
        for (auto at = sent.begin(); (at = std::search(at, sent.end(), request.begin(), request.end())) != sent.end();) {
            at += static_cast<std::ptrdiff_t>(request.size());
            if (at != sent.end()) locations.push_back(*at);
        }
        return locations;
    }

    TempDir dir;
    SimCz1 cz1;
    ProbedSimMpu sim{&cz1, on_own_clock()};
    // Idle after a short wait, so that keys meant to cut a stalled exchange come soon.
    ScreenConsole console{100};
    Machine machine{console, sim};
    NameTable names{};
    std::int16_t channel = 0;
    std::int16_t deaf_channel = 5;  // the instrument keeps silent on it
};

}  // namespace czlib::testing
