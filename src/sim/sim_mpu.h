#pragma once
// A simulated MPU-401 in UART mode, with whatever MIDI device is plugged into
// it. It models the two status bits, the receive queue and transmit-busy; the
// cables to the device (pacing, USB MIDI packets, real-time bytes mixed into
// what the device sends) are the SimWires every simulated line shares.

#include <chrono>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "core/mpu_port.h"
#include "sim/sim_wires.h"

namespace czlib {

class SimMpu : public MpuPort {
public:
    struct Options {
        // Hold transmit-busy for a byte's time after each byte written, and
        // let the device's bytes arrive no faster than the wire carries them.
        bool paced = false;
        // Put an active sensing byte (0xFE) among the device's bytes after
        // every this many of them (0: never).
        int active_sensing_every = 0;
        // Put a timing clock byte (0xF8) among the device's bytes after every
        // this many of them (0: never), as a sequencer in the chain does.
        int clock_every = 0;
        // Pass the bytes on in both directions as a USB MIDI interface does:
        // a group of an open exclusive message waits for its third byte or F7.
        bool usb = false;
        // Answer this many reset commands with 0x00 instead of the acknowledge.
        int wrong_answers_to_reset = 0;
        // A broken interface: never acknowledges, or never stops being busy.
        bool acknowledges = true;
        bool stays_busy = false;
        // Put an active sensing byte, a timing clock byte among the device's
        // bytes every this long, whether it sends or not (0: never).
        std::chrono::milliseconds active_sensing_period{0};
        std::chrono::milliseconds clock_period{0};
        // Keep a time of its own, which a wait moves on at once to the
        // moment it waits for, instead of the steady clock: no real time
        // passes, and a deadline is met or missed by the bytes alone. A wait
        // with no end gives the keyboard its turn (a key, or InputEnded).
        bool own_clock = false;

        // What of these the cables to the device carry out.
        SimWires::Settings wires() const {
            return {.paced = paced,
                    .usb = usb,
                    .active_sensing_every = active_sensing_every,
                    .clock_every = clock_every,
                    .active_sensing_period = active_sensing_period,
                    .clock_period = clock_period};
        }
    };

    explicit SimMpu(MidiDevice* device, Options options);
    explicit SimMpu(MidiDevice* device = nullptr) : SimMpu(device, Options{}) {}
    ~SimMpu() override;
    SimMpu(const SimMpu&) = delete;
    SimMpu& operator=(const SimMpu&) = delete;

    std::uint8_t read_status() override;
    std::uint8_t read_data() override;
    void write_data(std::uint8_t byte) override;
    void write_command(std::uint8_t command) override;
    void write_message(std::span<const std::uint8_t> bytes) override;
    void wait(WaitFor what, KeySource* keys, std::optional<Clock::time_point> deadline) override;
    std::string name() const override { return "sim"; }
    std::string description() const override;
    bool carries_usb_midi() const override { return options_.usb; }
    Clock::time_point now() const override { return options_.own_clock ? own_now_ : Clock::now(); }

    struct Record {
        int status_reads = 0;
        int data_reads = 0;
        int reset_commands = 0;
        int uart_commands = 0;
        std::vector<std::uint8_t> sent;      // data bytes written in UART mode
        std::vector<std::uint8_t> received;  // data bytes the host took
        int message_writes = 0;              // write_message calls in UART mode
    };
    const Record& record() const { return record_; }
    bool in_uart_mode() const { return uart_mode_; }
    // The interface's behaviour, which may change part way through a run.
    Options& options() { return options_; }

protected:
    // Bytes the device sends at `sent_at`, queued as the wire delivers them.
    void queue_from_device(std::span<const std::uint8_t> bytes, Clock::time_point sent_at);

private:
    bool byte_ready(Clock::time_point now) const;
    // The timed real-time bytes due by `now` and what the device has sent
    // of its own accord, heard in UART mode only.
    void run_until(Clock::time_point now);
    // The host's bytes, written at `now`, on their way to the device.
    void send_to_device(std::span<const std::uint8_t> bytes, Clock::time_point now);
    // The wait on the own clock: to `until` at once, or for a key without one.
    void wait_on_own_clock(KeySource* keys, std::optional<Clock::time_point> until);

    MidiDevice* device_;
    Options options_;
    SimWires wires_;
    std::deque<SimWires::Arrival> incoming_;
    Clock::time_point busy_until_{};
    Clock::time_point own_now_ = Clock::now();
    int wrong_answers_left_;
    bool uart_mode_ = false;
    int timer_fd_ = -1;
    Record record_;
};

}  // namespace czlib
