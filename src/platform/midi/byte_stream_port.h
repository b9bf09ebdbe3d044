#pragma once
// An MPU-401 in UART mode made over a device that only moves MIDI bytes (a
// raw MIDI port, a serial line, a pty). The device has no status port and no
// commands, so this layer provides them: the status bits come from a read
// buffer and from whether the device can take a byte, and the reset and
// UART-mode commands are answered here with the acknowledge byte.

#include <poll.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/mpu_port.h"

namespace czlib {

class ByteStreamPort : public MpuPort {
public:
    std::uint8_t read_status() override;
    std::uint8_t read_data() override;
    void write_data(std::uint8_t byte) override;
    void write_command(std::uint8_t command) override;
    // One write for the whole message where the device takes it; the rest,
    // after a partial write, as soon as poll says there is room again.
    void write_message(std::span<const std::uint8_t> bytes) override;
    void wait(WaitFor what, KeySource* keyboard, std::optional<Clock::time_point> deadline) override;
    std::string name() const override { return name_; }
    std::string description() const override { return description_; }

protected:
    ByteStreamPort(std::string name, std::string description);

    // The device's side, all without blocking.
    // Reads what has arrived into `into`, up to its size; returns the count (0: nothing yet).
    virtual std::size_t read_device(std::span<std::uint8_t> into) = 0;
    // Writes as many of `bytes` as the device takes now, in one call; returns
    // the count (0: no room now).
    virtual std::size_t write_device(std::span<const std::uint8_t> bytes) = 0;
    // The descriptors to poll for input (POLLIN) and room for output (POLLOUT).
    virtual std::vector<pollfd> device_descriptors(short events) = 0;
    // The events of the descriptors device_descriptors gave, after a poll,
    // as POLLIN, POLLOUT, POLLERR and POLLHUP bits for the device as a whole.
    virtual short device_events(std::span<pollfd> polled) = 0;

    // A failure of the device: PortError naming the port, what failed and the reason.
    [[noreturn]] void fail(const std::string& action, const std::string& reason) const;

    void set_description(std::string description) { description_ = std::move(description); }

private:
    // Moves what the device has received into the read buffer when it is
    // empty; before UART mode the device's bytes are not passed on.
    void take_input();
    bool device_ready_for_output();
    void flush_held_byte();
    // Every write goes through here: it may use up the room output had.
    std::size_t write_out(std::span<const std::uint8_t> bytes);
    bool write_byte(std::uint8_t byte) { return write_out(std::span<const std::uint8_t>(&byte, 1)) == 1; }
    // Waits, at most until `deadline`, for the byte the device refused to go out.
    void wait_out_held_byte();
    // Polls the device alone; returns its events.
    short poll_device(short events, int timeout_ms);

    std::string name_;
    std::string description_;
    std::deque<std::uint8_t> received_;
    // A byte the device refused after the status said it could take one; it
    // goes out before anything else, and the port counts as busy until then.
    std::optional<std::uint8_t> held_byte_;
    bool uart_mode_ = false;
    // The last read emptied the device; it is read again after the next poll.
    bool input_drained_ = false;
    // A poll found room for output and nothing has been written since.
    bool output_room_known_ = false;
};

}  // namespace czlib
