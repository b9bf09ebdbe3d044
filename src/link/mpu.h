#pragma once
// The operations on the MPU-401 in UART mode: the reset, and bytes and whole
// messages in both directions.

#include <cstdint>
#include <optional>
#include <span>

#include "core/clock.h"
#include "core/machine.h"

namespace czlib {

// Resets the interface and switches it to UART mode. Throws PortError when it
// does not acknowledge within about two seconds or stays busy.
void mpu_reset(MpuPort& port);

// Sends one byte (the low 8 bits). Any byte waiting in the interface, and any
// that arrives while it is busy, is lost. Throws PortError when the interface
// stays busy for about two seconds.
void mpu_put(InstrumentLink& machine, std::int16_t byte);

// Stores the next received byte other than active sensing (0-255) in
// `value`, or -1 when a key is waiting. Waits without using the processor.
void mpu_get(InstrumentLink& machine, std::int16_t& value);

// Sends a whole message, in one write where the interface takes it. Nothing
// that has arrived or arrives meanwhile is thrown away: it may be the answer.
// Throws PortError as mpu_put does.
void mpu_put_message(InstrumentLink& machine, std::span<const std::uint8_t> bytes);

// What mpu_receive found.
struct Reception {
    enum class Kind { byte, key, silence };
    Kind kind;
    std::uint8_t byte = 0;  // for Kind::byte
};

// The next received byte that is not a MIDI real-time byte (0xF8-0xFF: clock,
// active sensing, ...), or a key waiting (looked at only while no byte is), or
// silence once `deadline` has passed. Waits without using the processor; the
// key is left for the keyboard to give.
Reception mpu_receive(InstrumentLink& machine, std::optional<Clock::time_point> deadline);

}  // namespace czlib
