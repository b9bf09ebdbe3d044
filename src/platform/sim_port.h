#pragma once
// The simulated interface of --midi=sim, with the simulated instrument behind it.

#include <memory>
#include <string_view>

#include "platform/mpu_port.h"

namespace czlib {

// Whether `name` asks for the simulated interface ("sim" or "sim:...").
bool is_sim_port_name(std::string_view name);

// Opens the simulated interface `name` describes. Throws PortError when the
// description cannot be understood.
std::unique_ptr<MpuPort> open_sim_port(std::string_view name);

}  // namespace czlib
