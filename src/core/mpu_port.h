#pragma once
// An MPU-401 compatible MIDI interface as the link layer sees it: a status
// port with two bits, a command port, a data port, and a way to sleep until
// something changes. Everything above speaks in single bytes through this.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/clock.h"
#include "core/errors.h"
#include "core/key_source.h"

namespace czlib {

namespace mpu {
inline constexpr std::uint16_t receive_empty = 0x80;
inline constexpr std::uint16_t transmit_busy = 0x40;
inline constexpr std::uint16_t acknowledge = 0xFE;
inline constexpr std::uint16_t reset_command = 0xFF;
inline constexpr std::uint16_t uart_mode_command = 0x3F;
}  // namespace mpu


enum class WaitFor : unsigned {
    received = 1,        // the receive-empty bit may have cleared
    transmit_ready = 2,  // the transmit-busy bit may have cleared
};
constexpr WaitFor operator|(WaitFor a, WaitFor b) {
    return static_cast<WaitFor>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool has(WaitFor set, WaitFor bit) { return (static_cast<unsigned>(set) & static_cast<unsigned>(bit)) != 0; }

class MpuPort {
public:
    virtual ~MpuPort() = default;

    // The status port: receive_empty and transmit_busy, as an MPU-401 sets them.
    virtual std::uint8_t read_status() = 0;
    // The data port: the oldest received byte, or the acknowledge of a command.
    virtual std::uint8_t read_data() = 0;
    // The data port: a byte to send on MIDI OUT.
    virtual void write_data(std::uint8_t byte) = 0;
    // The command port: reset_command or uart_mode_command.
    virtual void write_command(std::uint8_t command) = 0;

    // The data port, a whole message at once: the bytes go out in order, in
    // as few writes as the device allows (one where it takes them all), and
    // nothing that arrives meanwhile is lost. Throws PortError when the
    // interface takes no byte for about two seconds. This fallback writes
    // byte by byte as the transmit-busy bit allows.
    virtual void write_message(std::span<const std::uint8_t> bytes) {
        for (std::uint8_t byte : bytes) {
            auto deadline = now() + std::chrono::seconds(2);
            while (read_status() & mpu::transmit_busy) {
                if (now() >= deadline)
                    throw PortError("MIDI port " + name() + ": the interface stayed busy and took no byte within 2 seconds");
                wait(WaitFor::transmit_ready, nullptr, deadline);
            }
            write_data(byte);
        }
    }

    // Sleeps, without using the processor, until the status may have changed
    // as `what` says, a key is waiting on `keys` (when given), or `deadline`
    // has passed. It may return early; callers read the status again.
    virtual void wait(WaitFor what, KeySource* keys, std::optional<Clock::time_point> deadline) = 0;

    // The time wait's deadlines are counted in. The link reads its clock
    // here alone, so that a simulated port can keep a time of its own.
    virtual Clock::time_point now() const { return Clock::now(); }

    // The name the user chose the port by, for messages and the banner.
    virtual std::string name() const = 0;
    // What stands behind the port, for the banner.
    virtual std::string description() const = 0;
    // Whether the bytes cross a USB MIDI interface, in its packets of three:
    // it holds back a part of an open exclusive message until the rest of
    // its group comes, so only exchanges that never wait on such a part
    // cross it. False where the port cannot tell.
    virtual bool carries_usb_midi() const { return false; }

    // Failures of the port raise PortError naming it.
};

}  // namespace czlib
