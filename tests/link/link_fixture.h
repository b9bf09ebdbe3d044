#pragma once
// The simulated CZ-1 behind the simulated interface, on its own clock and
// reset into UART mode, and an in-memory console as the keyboard.

#include <gtest/gtest.h>

#include <string>

#include "link/mpu.h"
#include "core/tone.h"
#include "support/screen_console.h"
#include "sim/sim_cz1.h"
#include "support/probed_sim_mpu.h"

namespace czlib::testing {

struct LinkTest : ::testing::Test {
    explicit LinkTest(int cz1_channel = 1, SimMpu::Options options = {})
        : LinkTest(SimCz1::Settings{.channel = cz1_channel}, options) {}
    explicit LinkTest(SimCz1::Settings settings, SimMpu::Options options = {}) : cz1(settings), sim(&cz1, on_own_clock(options)) {
        mpu_reset(sim);
    }
    SimCz1 cz1;
    ProbedSimMpu sim;
    ScreenConsole console{20};
    Machine machine{console, sim};
};

inline Tone named_tone(std::string_view name, std::uint8_t fill = 0x00) {
    Tone tone;
    tone.fill(fill);
    for (std::size_t i = 0; i < name_length; ++i)
        tone[name_offset + i] = i < name.size() ? static_cast<std::uint8_t>(name[i]) : ' ';
    return tone;
}

inline std::string entry_text(const NameTable& names, int location) {
    auto entry = name_entry(names, location);
    return std::string(entry.begin(), entry.end());
}

}  // namespace czlib::testing
