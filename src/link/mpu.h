#pragma once
// The operations on the MPU-401 in UART mode: the reset, whole messages out
// and bytes in.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/clock.h"
#include "core/errors.h"
#include "core/machine.h"

namespace czlib {

// An interface that did not take the reset within `waited`: the step it
// stopped at, as data; what() is no text a person reads (commands/ words it).
struct ResetUnanswered : PortError {
    enum class Step { reset_acknowledge, uart_mode_busy, uart_mode_acknowledge };
    ResetUnanswered(Step step, std::string port_name, std::chrono::seconds waited)
        : PortError("interface reset unanswered"), step(step), port_name(std::move(port_name)), waited(waited) {}
    Step step;
    std::string port_name;
    std::chrono::seconds waited;
};

// Resets the interface and switches it to UART mode. Throws ResetUnanswered
// when it does not acknowledge within two seconds or stays busy.
void mpu_reset(MpuPort& port);

// Sends a whole message, in one write where the interface takes it. Nothing
// that has arrived or arrives meanwhile is thrown away: it may be the answer.
// Throws PortError when the interface stays busy for about two seconds.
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
