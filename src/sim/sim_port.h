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
// directions; "usb" the bytes passed on in USB MIDI packets; "sensing" or
// "sensing=N" an active sensing byte after every 16 (or N) of the
// instrument's bytes; "clock" or "clock=N" a timing clock byte after every
// 100 (or N); "panel" an unrequested panel tone message before each answer;
// "protect" memory protect on; "disabled" tone data disabled (DIS).
struct SimPortSettings {
    int channel = 1;
    bool paced = false;
    bool usb = false;
    int active_sensing_every = 0;
    int clock_every = 0;
    bool panel = false;
    bool memory_protect = false;
    bool tone_data = true;
};

inline constexpr int default_sensing_interval = 16;
inline constexpr int default_clock_interval = 100;

// Throws PortError naming the setting that cannot be understood.
SimPortSettings parse_sim_port_name(std::string_view name);

// Opens the simulated interface `name` describes, with a simulated CZ-1
// behind it. Throws PortError when the description cannot be understood.
std::unique_ptr<MpuPort> open_sim_port(std::string_view name);

}  // namespace czlib
