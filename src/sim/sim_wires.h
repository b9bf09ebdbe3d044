#pragma once
// The two MIDI cables between the host's interface and the device, as both
// simulated lines carry them: the MPU-401 of --midi=sim and the pty of
// czlib_sim_cz1. Paced, each byte takes a byte's time on its wire; through a
// USB interface the bytes pass in its packets; real-time bytes are mixed into
// what the device sends, after every so many of its bytes or every so many
// milliseconds, as active sensing and a sequencer's clock in the chain do.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/clock.h"
#include "sim/usb_midi.h"

namespace czlib {

// What stands at the other end of the MIDI cables.
class MidiDevice {
public:
    virtual ~MidiDevice() = default;
    // A byte from the host has reached the device; what it sends in answer
    // is appended to `reply`.
    virtual void receive(std::uint8_t byte, std::vector<std::uint8_t>& reply) = 0;
    virtual std::string description() const = 0;
    // What the device has sent of its own accord by `now`, as when someone
    // plays its panel, appended to `sent`.
    virtual void act(Clock::time_point /*now*/, std::vector<std::uint8_t>& /*sent*/) {}
    // When it next acts of its own accord; nothing: only when spoken to.
    virtual std::optional<Clock::time_point> next_act() const { return std::nullopt; }
};

// The earlier of two moments, either of which may be missing.
inline std::optional<Clock::time_point> earliest(std::optional<Clock::time_point> a, std::optional<Clock::time_point> b) {
    if (a && b) return std::min(*a, *b);
    return a ? a : b;
}

// One byte on a MIDI wire: a start bit, eight data bits, a stop bit at 31,250 baud.
inline constexpr std::chrono::microseconds midi_byte_time{320};

class SimWires {
public:
    struct Settings {
        bool paced = false;
        bool usb = false;
        // A real-time byte after every this many of the device's bytes (0: never).
        int active_sensing_every = 0;
        int clock_every = 0;
        // A real-time byte every this long, whether the device sends or not (0: never).
        std::chrono::milliseconds active_sensing_period{0};
        std::chrono::milliseconds clock_period{0};
    };
    struct Arrival {
        std::uint8_t byte;
        Clock::time_point at;
    };

    // The host's `byte`, sent at `sent`: appends to `heard` what the device
    // hears because of it (through USB the packet it completes, perhaps
    // nothing yet) and returns when it hears it.
    Clock::time_point to_device(std::uint8_t byte, Clock::time_point sent, const Settings& settings,
                                std::vector<std::uint8_t>& heard);
    // The device's `bytes`, sent at `sent`, and the real-time bytes counted
    // among them, appended to `arrivals` as they reach the host.
    void from_device(std::span<const std::uint8_t> bytes, Clock::time_point sent, const Settings& settings,
                     std::deque<Arrival>& arrivals);
    // The timed real-time bytes due by `now`, appended to `arrivals`; the
    // first call starts their clock.
    void beat(Clock::time_point now, const Settings& settings, std::deque<Arrival>& arrivals);
    // When the next timed real-time byte is due, if any is.
    std::optional<Clock::time_point> next_beat() const;
    // When the wire towards the device is free again.
    Clock::time_point device_wire_free() const { return to_device_free_; }
    // The interface was reset: what its packets held is dropped.
    void reset();

private:
    void to_host(std::uint8_t byte, Clock::time_point sent, const Settings& settings, std::deque<Arrival>& arrivals);

    UsbMidiPacker to_device_packets_;
    UsbMidiPacker to_host_packets_;
    Clock::time_point to_device_free_{};
    Clock::time_point to_host_free_{};
    int device_bytes_since_sensing_ = 0;
    int device_bytes_since_clock_ = 0;
    std::optional<Clock::time_point> next_sensing_;  // the next timed real-time byte of each kind
    std::optional<Clock::time_point> next_clock_;
    std::vector<std::uint8_t> passed_;
};

// A device on the far side of the wires that hears each byte once it has
// crossed, as czlib_sim_cz1 runs one behind its pty: the host's bytes go in,
// and the bytes on their way to the host come out with their arrival times.
class SimLine {
public:
    SimLine(MidiDevice& device, SimWires::Settings settings) : device_(device), settings_(settings) {}

    void from_host(std::span<const std::uint8_t> bytes, Clock::time_point now);
    // What the device sends at `now` of its own accord.
    void from_device(std::span<const std::uint8_t> bytes, Clock::time_point now);
    // Hands the device what has crossed to it by `now` and queues its
    // answers, what it sends of its own accord and the timed real-time bytes due.
    void deliver(Clock::time_point now);
    // The bytes on their way to the host, the first to arrive first; the
    // owner takes them as they arrive.
    std::deque<SimWires::Arrival>& towards_host() { return towards_host_; }
    // When something is next due to happen on the line.
    std::optional<Clock::time_point> next_event() const;

private:
    MidiDevice& device_;
    SimWires::Settings settings_;
    SimWires wires_;
    std::deque<SimWires::Arrival> towards_device_;
    std::deque<SimWires::Arrival> towards_host_;
};

}  // namespace czlib
