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
    run_until(now());  // the timed real-time bytes and the device's own acts count from here
}

SimMpu::~SimMpu() { ::close(timer_fd_); }

std::string SimMpu::description() const {
    std::string text = "simulated MPU-401";
    if (device_) text += " with " + device_->description();
    if (options_.usb) text += ", in USB MIDI packets";
    if (options_.paced) text += ", paced at the MIDI rate";
    return text;
}

bool SimMpu::byte_ready(Clock::time_point now) const { return !incoming_.empty() && incoming_.front().at <= now; }

void SimMpu::run_until(Clock::time_point now) {
    std::deque<SimWires::Arrival> unheard;  // outside UART mode the interface passes no MIDI on
    std::deque<SimWires::Arrival>& arrivals = uart_mode_ ? incoming_ : unheard;
    wires_.beat(now, options_.wires(), arrivals);
    if (!device_) return;
    std::vector<std::uint8_t> sent;
    device_->act(now, sent);
    wires_.from_device(sent, now, options_.wires(), arrivals);
}

std::uint8_t SimMpu::read_status() {
    ++record_.status_reads;
    auto now = SimMpu::now();
    run_until(now);
    std::uint8_t status = 0;
    if (!byte_ready(now)) status |= mpu::receive_empty;
    if (options_.stays_busy || now < busy_until_) status |= mpu::transmit_busy;
    return status;
}

std::uint8_t SimMpu::read_data() {
    ++record_.data_reads;
    auto now = SimMpu::now();
    run_until(now);
    if (!byte_ready(now)) return 0xFF;  // nothing latched: the bus floats high
    std::uint8_t byte = incoming_.front().byte;
    incoming_.pop_front();
    record_.received.push_back(byte);
    return byte;
}

void SimMpu::write_data(std::uint8_t byte) {
    auto now = SimMpu::now();
    if (options_.paced) busy_until_ = now + midi_byte_time;
    if (!uart_mode_) return;
    send_to_device(std::span<const std::uint8_t>(&byte, 1), now);
}

void SimMpu::write_message(std::span<const std::uint8_t> bytes) {
    if (options_.stays_busy) throw PortError("MIDI port " + name() + ": the interface stayed busy and took no byte");
    if (!uart_mode_) return;
    ++record_.message_writes;
    // The interface takes the whole message into its buffer and sends it on
    // as fast as the wire allows; it counts as busy until the wire is free.
    send_to_device(bytes, now());
    if (options_.paced) busy_until_ = std::max(busy_until_, wires_.device_wire_free());
}

void SimMpu::send_to_device(std::span<const std::uint8_t> bytes, Clock::time_point now) {
    const SimWires::Settings settings = options_.wires();
    std::vector<std::uint8_t> passed, reply;
    for (std::uint8_t byte : bytes) {
        record_.sent.push_back(byte);
        passed.clear();
        // The device hears the byte once it has crossed the wire.
        Clock::time_point heard = wires_.to_device(byte, now, settings, passed);
        if (!device_) continue;
        for (std::uint8_t delivered : passed) {
            reply.clear();
            device_->receive(delivered, reply);
            queue_from_device(reply, heard);
        }
    }
}

void SimMpu::write_command(std::uint8_t command) {
    if (options_.paced) busy_until_ = now() + midi_byte_time;
    if (command == mpu::reset_command) {
        ++record_.reset_commands;
        uart_mode_ = false;
        incoming_.clear();
        wires_.reset();
        if (!options_.acknowledges) return;
        std::uint8_t answer = mpu::acknowledge;
        if (wrong_answers_left_ > 0) {
            --wrong_answers_left_;
            answer = 0x00;
        }
        incoming_.push_back({answer, now()});
    } else if (command == mpu::uart_mode_command && !uart_mode_) {
        ++record_.uart_commands;
        if (!options_.acknowledges) return;
        uart_mode_ = true;
        incoming_.push_back({static_cast<std::uint8_t>(mpu::acknowledge), now()});
    }
}

void SimMpu::queue_from_device(std::span<const std::uint8_t> bytes, Clock::time_point sent_at) {
    wires_.from_device(bytes, sent_at, options_.wires(), incoming_);
}

void SimMpu::wait(WaitFor what, KeySource* keys, std::optional<Clock::time_point> deadline) {
    auto now = SimMpu::now();
    run_until(now);
    std::optional<Clock::time_point> change;
    if (has(what, WaitFor::received) && uart_mode_)
        change = earliest(wires_.next_beat(), device_ ? device_->next_act() : std::nullopt);
    if (has(what, WaitFor::received) && !incoming_.empty()) {
        // Like a USB MIDI interface, the interface hands on what comes in
        // during one frame together: a wait for a received byte lasts until
        // the last byte that arrives within a frame of the first. A paced
        // message then costs the host one wake-up for every few bytes rather
        // than one for each, and its last byte is never held back.
        Clock::time_point first = incoming_.front().at;
        Clock::time_point last = first;
        for (const SimWires::Arrival& arrival : incoming_) {
            if (arrival.at > first + delivery_frame) break;
            last = arrival.at;
        }
        change = earliest(change, last);
    }
    if (has(what, WaitFor::transmit_ready) && !options_.stays_busy) {
        if (now < busy_until_) change = earliest(change, busy_until_);
        else return;
    }
    if (change && *change <= now) return;
    if (options_.own_clock) return wait_on_own_clock(keys, earliest(change, deadline));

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

void SimMpu::wait_on_own_clock(KeySource* keys, std::optional<Clock::time_point> until) {
    if (keys && keys->key_waiting()) return;
    if (until) {
        own_now_ = std::max(own_now_, *until);
        return;
    }
    // Nothing will ever arrive: only a key can end the wait.
    if (!keys) throw PortError("sim: a wait with no deadline, no key to wait for and nothing to come");
    keys->wait_for_key_or({}, -1);
}

}  // namespace czlib
