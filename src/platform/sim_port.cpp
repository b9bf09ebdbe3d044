/*
 * Tells simulated port names from others and builds a SimMpu for plain "sim"; a name such as
 * "sim:x" is recognised but refused with PortError.
 */
#include "platform/sim_port.h"

#include <string>

#include "platform/errors.h"
#include "platform/sim_mpu.h"

namespace czlib {

bool is_sim_port_name(std::string_view name) { return name == "sim" || name.starts_with("sim:"); }

std::unique_ptr<MpuPort> open_sim_port(std::string_view name) {
    if (name != "sim") throw PortError("MIDI port " + std::string(name) + ": unknown simulated port settings");
    return std::make_unique<SimMpu>();
}

}  // namespace czlib
