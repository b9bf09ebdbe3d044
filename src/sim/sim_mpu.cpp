#include "sim/sim_mpu.h"

#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/key_source.h"
#include "core/errors.h"

namespace czlib {

namespace {

constexpr auto delivery_frame = std::chrono::milliseconds(2);

}  // namespace

SimMpu::SimMpu(MidiDevice* device, Options options)
    : device_(device), options_(options), wrong_answers_left_(options.wrong_answers_to_reset) {
    timer_fd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    if (timer_fd_ < 0) throw PortError("sim: cannot create a timer: " + system_reason(errno));
}

SimMpu::~SimMpu() { ::close(timer_fd_); }

std::string SimMpu::description() const {
    std::string text = "simulated MPU-401";
    if (device_) text += " with " + device_->description();
    if (options_.paced) text += ", paced at the MIDI rate";
    return text;
}

bool SimMpu::byte_ready(Clock::time_point now) const { return !incoming_.empty() && incoming_.front().at <= now; }

std::uint8_t SimMpu::read_status() {
    ++record_.status_reads;
    auto now = Clock::now();
    std::uint8_t status = 0;
    if (!byte_ready(now)) status |= mpu::receive_empty;
    if (options_.stays_busy || now < busy_until_) status |= mpu::transmit_busy;
    return status;
}

std::uint8_t SimMpu::read_data() {
    ++record_.data_reads;
    if (!byte_ready(Clock::now())) return 0xFF;  // nothing latched: the bus floats high
    std::uint8_t byte = incoming_.front().byte;
    incoming_.pop_front();
    record_.received.push_back(byte);
    return byte;
}

void SimMpu::write_data(std::uint8_t byte) {
    auto now = Clock::now();
    if (options_.paced) busy_until_ = now + midi_byte_time;
    if (!uart_mode_) return;
    record_.sent.push_back(byte);
    if (!device_) return;
    std::vector<std::uint8_t> reply;
    device_->receive(byte, reply);
    // The device hears the byte once it has crossed the wire.
    queue_from_device(reply, options_.paced ? now + midi_byte_time : now);
}

void SimMpu::write_command(std::uint8_t command) {
    if (options_.paced) busy_until_ = Clock::now() + midi_byte_time;
    if (command == mpu::reset_command) {
        ++record_.reset_commands;
        uart_mode_ = false;
        incoming_.clear();
        if (!options_.acknowledges) return;
        std::uint8_t answer = mpu::acknowledge;
        if (wrong_answers_left_ > 0) {
            --wrong_answers_left_;
            answer = 0x00;
        }
        incoming_.push_back({answer, Clock::now()});
    } else if (command == mpu::uart_mode_command && !uart_mode_) {
        ++record_.uart_commands;
        if (!options_.acknowledges) return;
        uart_mode_ = true;
        incoming_.push_back({static_cast<std::uint8_t>(mpu::acknowledge), Clock::now()});
    }
}

void SimMpu::queue_from_device(std::span<const std::uint8_t> bytes, Clock::time_point sent_at) {
    auto send = [&](std::uint8_t byte) {
        Clock::time_point at = sent_at;
        if (options_.paced) {
            at = std::max(sent_at, wire_free_) + midi_byte_time;
            wire_free_ = at;
        }
        incoming_.push_back({byte, at});
    };
    for (std::uint8_t byte : bytes) {
        send(byte);
        if (options_.active_sensing_every > 0 && ++device_bytes_since_sensing_ >= options_.active_sensing_every) {
            device_bytes_since_sensing_ = 0;
            send(static_cast<std::uint8_t>(mpu::dropped_byte));
        }
    }
}

void SimMpu::wait(WaitFor what, KeySource* keys, std::optional<Clock::time_point> deadline) {
    auto now = Clock::now();
    std::optional<Clock::time_point> change;
    if (has(what, WaitFor::received) && !incoming_.empty()) {
        // Like a USB MIDI interface, the interface hands on what comes in
        // during one frame together: a wait for a received byte lasts until
        // the last byte that arrives within a frame of the first. A paced
        // message then costs the host one wake-up for every few bytes rather
        // than one for each, and its last byte is never held back.
        Clock::time_point first = incoming_.front().at;
        change = first;
        for (const Arrival& arrival : incoming_) {
            if (arrival.at > first + delivery_frame) break;
            change = arrival.at;
        }
    }
    if (has(what, WaitFor::transmit_ready) && !options_.stays_busy) {
        if (now < busy_until_) change = change ? std::min(*change, busy_until_) : busy_until_;
        else return;
    }
    if (change && *change <= now) return;

    pollfd timer{timer_fd_, POLLIN, 0};
    std::span<pollfd> fds;
    if (change) {
        itimerspec when{};
        when.it_value = to_timespec(*change);
        if (::timerfd_settime(timer_fd_, TFD_TIMER_ABSTIME, &when, nullptr) != 0)
            throw PortError("sim: cannot arm a timer: " + system_reason(errno));
        fds = std::span<pollfd>(&timer, 1);
    }
    if (keys) {
        keys->wait_for_key_or(fds, poll_timeout_until(deadline));
    } else if (::poll(fds.data(), fds.size(), poll_timeout_until(deadline)) < 0 && errno != EINTR) {
        throw PortError("sim: poll failed: " + system_reason(errno));
    }
    // No read of the expirations: arming the timer again clears them.
}

}  // namespace czlib
