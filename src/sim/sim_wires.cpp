/*
 * Carries bytes both ways over the two simulated cables and stamps each with the moment it
 * arrives. SimWires works out those moments and groups the bytes into USB packets; SimLine puts a
 * device behind it and keeps a queue for each direction. Bytes from the host wait in one queue
 * until deliver hands them to the device, whose answers join the other for the owner to take.
 * Callers pass the time in, as nothing here reads a clock.
 */
#include "sim/sim_wires.h"

#include <algorithm>

namespace czlib {

namespace {

constexpr std::uint8_t timing_clock = 0xF8;
constexpr std::uint8_t active_sensing = 0xFE;

// When a byte sent at `sent` has crossed a wire free from `wire_free`.
Clock::time_point crossing(Clock::time_point sent, Clock::time_point& wire_free, bool paced) {
    if (!paced) return sent;
    // A byte starts once it is sent and the one before it is off the wire: two sent together at 0
    // arrive at 320 and 640 microseconds, while one sent at 1000 arrives at 1320.
    wire_free = std::max(sent, wire_free) + midi_byte_time;
    return wire_free;
}

// `byte` through `packer` when the line is USB, else as it is.
void pass(UsbMidiPacker& packer, std::uint8_t byte, bool usb, std::vector<std::uint8_t>& passed) {
    if (usb)
        packer.take(byte, passed);
    else
        passed.push_back(byte);
}

}  // namespace

Clock::time_point SimWires::to_device(std::uint8_t byte, Clock::time_point sent, const Settings& settings,
                                      std::vector<std::uint8_t>& heard) {
    Clock::time_point at = crossing(sent, to_device_free_, settings.paced);
    pass(to_device_packets_, byte, settings.usb, heard);
    return at;
}

void SimWires::to_host(std::uint8_t byte, Clock::time_point sent, const Settings& settings, std::deque<Arrival>& arrivals) {
    Clock::time_point at = crossing(sent, to_host_free_, settings.paced);
    // pass appends, so bytes left from the call before would reach the host twice.
    passed_.clear();
    pass(to_host_packets_, byte, settings.usb, passed_);
    // A packet reaches the host once its last byte has reached the interface.
    for (std::uint8_t delivered : passed_) arrivals.push_back({delivered, at});
}

void SimWires::from_device(std::span<const std::uint8_t> bytes, Clock::time_point sent, const Settings& settings,
                           std::deque<Arrival>& arrivals) {
    auto every = [&](int interval, int& count, std::uint8_t real_time) {
        // The real-time bytes go straight to to_host and so are not counted themselves: with 16,
        // one follows the device's 16th, 32nd and 48th byte.
        if (interval > 0 && ++count >= interval) {
            count = 0;
            to_host(real_time, sent, settings, arrivals);
        }
    };
    for (std::uint8_t byte : bytes) {
        to_host(byte, sent, settings, arrivals);
        every(settings.active_sensing_every, device_bytes_since_sensing_, active_sensing);
        every(settings.clock_every, device_bytes_since_clock_, timing_clock);
    }
}

void SimWires::beat(Clock::time_point now, const Settings& settings, std::deque<Arrival>& arrivals) {
    auto run = [&](std::optional<Clock::time_point>& next, std::uint8_t byte, std::chrono::milliseconds period) {
        if (period.count() <= 0) {
            next.reset();
            return;
        }
        if (!next) next = now + period;
        // Each byte is stamped with its due time, not with now, so a late call does not shift the
        // rhythm: due at 300 with a period of 300, a call at 1000 sends for 300, 600 and 900 and
        // leaves 1200.
        for (; *next <= now; *next += period) to_host(byte, *next, settings, arrivals);
    };
    run(next_sensing_, active_sensing, settings.active_sensing_period);
    run(next_clock_, timing_clock, settings.clock_period);
}

std::optional<Clock::time_point> SimWires::next_beat() const {
    return earliest(next_sensing_, next_clock_);
}

void SimWires::reset() {
    to_device_packets_.clear();
    to_host_packets_.clear();
}

void SimLine::from_host(std::span<const std::uint8_t> bytes, Clock::time_point now) {
    std::vector<std::uint8_t> heard;
    for (std::uint8_t byte : bytes) {
        heard.clear();
        Clock::time_point at = wires_.to_device(byte, now, settings_, heard);
        for (std::uint8_t delivered : heard) towards_device_.push_back({delivered, at});
    }
}

void SimLine::from_device(std::span<const std::uint8_t> bytes, Clock::time_point now) {
    wires_.from_device(bytes, now, settings_, towards_host_);
}

void SimLine::deliver(Clock::time_point now) {
    wires_.beat(now, settings_, towards_host_);
    std::vector<std::uint8_t> reply;
    while (!towards_device_.empty() && towards_device_.front().at <= now) {
        // Kept before the pop removes it: the answer leaves when the device heard the byte, even
        // if deliver runs later.
        Clock::time_point heard = towards_device_.front().at;
        device_.receive(towards_device_.front().byte, reply);
        towards_device_.pop_front();
        wires_.from_device(reply, heard, settings_, towards_host_);
        reply.clear();
    }
    device_.act(now, reply);
    wires_.from_device(reply, now, settings_, towards_host_);
}

std::optional<Clock::time_point> SimLine::next_event() const {
    std::optional<Clock::time_point> next = earliest(wires_.next_beat(), device_.next_act());
    for (const auto* queue : {&towards_device_, &towards_host_})
        if (!queue->empty()) next = earliest(next, queue->front().at);
    return next;
}

}  // namespace czlib
