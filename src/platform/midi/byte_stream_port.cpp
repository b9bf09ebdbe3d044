#include "platform/midi/byte_stream_port.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>

#include "core/key_source.h"
#include "core/errors.h"
#include "core/shown_name.h"

namespace czlib {

namespace {

constexpr std::size_t most_bytes_drained_at_reset = 64 * 1024;

constexpr short failure_events = POLLERR | POLLHUP | POLLNVAL;

// How long a byte the device refused may take to go out before a further
// byte is written over it.
constexpr int held_byte_limit_ms = 2000;

}  // namespace

ByteStreamPort::ByteStreamPort(std::string name, std::string description)
    : name_(std::move(name)), description_(std::move(description)) {}

void ByteStreamPort::fail(const std::string& action, const std::string& reason) const {
    throw PortError("MIDI port " + shown_name(name_) + ": " + action + ": " + reason);
}

void ByteStreamPort::take_input() {
    if (!received_.empty() || input_drained_) return;
    std::array<std::uint8_t, 256> chunk;
    std::size_t count = read_device(chunk);
    // Less than asked for: the device has nothing more until poll says otherwise.
    input_drained_ = count < chunk.size();
    if (uart_mode_) received_.insert(received_.end(), chunk.begin(), chunk.begin() + static_cast<long>(count));
}

short ByteStreamPort::poll_device(short events, int timeout_ms) {
    std::vector<pollfd> fds = device_descriptors(events);
    for (;;) {
        int ready = ::poll(fds.data(), fds.size(), timeout_ms);
        if (ready >= 0) break;
        if (errno != EINTR) fail("cannot wait", system_reason(errno));
    }
    return device_events(fds);
}

bool ByteStreamPort::device_ready_for_output() {
    // Room found stays room until something is written: only our writes fill it.
    if (output_room_known_) return true;
    short events = poll_device(POLLOUT, 0);
    if (events & failure_events) fail("cannot write", events & POLLNVAL ? "the device is closed" : "the device has hung up");
    output_room_known_ = events & POLLOUT;
    return output_room_known_;
}

std::size_t ByteStreamPort::write_out(std::span<const std::uint8_t> bytes) {
    output_room_known_ = false;
    return write_device(bytes);
}

void ByteStreamPort::flush_held_byte() {
    if (held_byte_ && write_byte(*held_byte_)) held_byte_.reset();
}

void ByteStreamPort::wait_out_held_byte() {
    flush_held_byte();
    if (!held_byte_) return;
    // Written although the port reported itself busy: give the device a
    // bounded time rather than lose the earlier byte.
    auto deadline = Clock::now() + std::chrono::milliseconds(held_byte_limit_ms);
    while (held_byte_ && Clock::now() < deadline) {
        poll_device(POLLOUT, poll_timeout_until(deadline));
        flush_held_byte();
    }
    if (held_byte_) fail("cannot write", "the device takes no more bytes");
}

std::uint8_t ByteStreamPort::read_status() {
    take_input();
    flush_held_byte();
    std::uint8_t status = 0;
    if (received_.empty()) status |= mpu::receive_empty;
    if (held_byte_ || !device_ready_for_output()) status |= mpu::transmit_busy;
    return status;
}

std::uint8_t ByteStreamPort::read_data() {
    take_input();
    if (received_.empty()) return 0xFF;  // nothing latched: the bus floats high
    std::uint8_t byte = received_.front();
    received_.pop_front();
    return byte;
}

void ByteStreamPort::write_data(std::uint8_t byte) {
    wait_out_held_byte();
    if (!uart_mode_) return;  // the interface passes data on only in UART mode
    if (!write_byte(byte)) held_byte_ = byte;
}

void ByteStreamPort::write_message(std::span<const std::uint8_t> bytes) {
    wait_out_held_byte();
    if (!uart_mode_) return;
    // What arrives meanwhile waits in the device for the next read.
    auto deadline = Clock::now() + std::chrono::milliseconds(held_byte_limit_ms);
    while (!bytes.empty()) {
        std::size_t written = write_out(bytes);
        bytes = bytes.subspan(written);
        if (bytes.empty()) break;
        if (written > 0) deadline = Clock::now() + std::chrono::milliseconds(held_byte_limit_ms);
        if (Clock::now() >= deadline) fail("cannot write", "the device takes no more bytes");
        short events = poll_device(POLLOUT, poll_timeout_until(deadline));
        if (events & failure_events) fail("cannot write", events & POLLNVAL ? "the device is closed" : "the device has hung up");
    }
}

void ByteStreamPort::write_command(std::uint8_t command) {
    if (command == mpu::reset_command) {
        uart_mode_ = false;
        input_drained_ = false;
        received_.clear();
        // A MIDI wire carries about 3 KB a second; a device that still has
        // bytes after many times that is no MIDI port (/dev/zero, a file).
        std::array<std::uint8_t, 256> discarded;
        std::size_t drained = 0;
        while (std::size_t n = read_device(discarded)) {
            drained += n;
            if (drained > most_bytes_drained_at_reset) fail("cannot reset", "the device sends bytes without end; is it a MIDI port?");
        }
        received_.push_back(static_cast<std::uint8_t>(mpu::acknowledge));
    } else if (command == mpu::uart_mode_command && !uart_mode_) {
        uart_mode_ = true;
        received_.push_back(static_cast<std::uint8_t>(mpu::acknowledge));
    }
}

void ByteStreamPort::wait(WaitFor what, KeySource* keyboard, std::optional<Clock::time_point> deadline) {
    short events = 0;
    if (has(what, WaitFor::received)) {
        take_input();
        if (!received_.empty()) return;
        events |= POLLIN;
    }
    if (has(what, WaitFor::transmit_ready)) {
        flush_held_byte();
        if (!held_byte_ && device_ready_for_output()) return;
        events |= POLLOUT;
    }
    std::vector<pollfd> fds = device_descriptors(events);
    int timeout_ms = poll_timeout_until(deadline);
    input_drained_ = false;  // whatever the poll finds, the next look reads the device
    if (keyboard) {
        keyboard->wait_for_key_or(fds, timeout_ms);
    } else if (::poll(fds.data(), fds.size(), timeout_ms) < 0) {
        if (errno != EINTR) fail("cannot wait", system_reason(errno));
        return;
    }
    short found = device_events(fds);
    if (!(found & failure_events)) return;
    // Bytes that came before the hang-up are still handed on; the read
    // reports the system's own reason when it has one.
    take_input();
    if (!received_.empty()) return;
    fail("cannot read", found & POLLNVAL ? "the device is closed" : "the device has hung up");
}

}  // namespace czlib
