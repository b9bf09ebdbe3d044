#pragma once
// The simulated interface of --midi=sim, with the simulated instrument behind it.

#include <memory>
#include <string_view>

#include "core/mpu_port.h"

namespace czlib {

// Whether `name` asks for the simulated interface ("sim" or "sim:...").
bool is_sim_port_name(std::string_view name);

// What "sim:SETTING,SETTING,..." asks for. The settings, in any order:
// N (1-16) the instrument's channel; "paced" the MIDI wire rate in both
// directions; "sensing" or "sensing=N" an active sensing byte after every
// 16 (or N) of the instrument's bytes.
struct SimPortSettings {
    int channel = 1;
    bool paced = false;
    int active_sensing_every = 0;
};

inline constexpr int default_sensing_interval = 16;

// Throws PortError naming the setting that cannot be understood.
SimPortSettings parse_sim_port_name(std::string_view name);

// Opens the simulated interface `name` describes, with a simulated CZ-1
// behind it. Throws PortError when the description cannot be understood.
std::unique_ptr<MpuPort> open_sim_port(std::string_view name);

}  // namespace czlib
