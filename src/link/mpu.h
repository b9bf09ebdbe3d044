#pragma once
// The three operations on the MPU-401 in UART mode. Everything that speaks
// MIDI goes through mpu_put and mpu_get, one byte at a time.

#include <cstdint>

#include "core/machine.h"

namespace czlib {

// Resets the interface and switches it to UART mode. Throws PortError when it
// does not acknowledge within about two seconds or stays busy.
void mpu_reset(MpuPort& port);

// Sends one byte (the low 8 bits). Any byte waiting in the interface, and any
// that arrives while it is busy, is lost. Throws PortError when the interface
// stays busy for about two seconds.
void mpu_put(Machine& machine, std::int16_t byte);

// Stores the next received byte other than active sensing (0-255) in
// `value`, or -1 when a key is waiting. Waits without using the processor.
void mpu_get(Machine& machine, std::int16_t& value);

}  // namespace czlib
