#pragma once
// Errors: platform/midi throws PortError naming the port and the system's reason.
// A MIDI port reached through a device path (/dev/snd/midiC1D0, /dev/midi1,
// a serial port, a pty), moved as a raw byte stream.

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/mpu_port.h"

namespace czlib {

// Opens `path` read-write without blocking; a terminal device is put into raw
// mode first (and given back its settings when the port closes). Throws
// PortError naming the path and the system's reason.
std::unique_ptr<MpuPort> open_raw_midi_device(const std::string& path);

// Whether the character device `device` is a port of a sound card driven by
// the USB MIDI class driver (snd-usb-audio), as the sysfs tree at `sysfs`
// tells; false where it tells nothing (a serial line, a pty).
bool is_usb_midi_character_device(dev_t device, const std::filesystem::path& sysfs = "/sys");

}  // namespace czlib
