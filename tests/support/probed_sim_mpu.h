#pragma once
// The simulated interface with probes for tests: bytes that arrive out of
// nowhere, a hook on every status read, and a busy interface on demand.

#include <functional>
#include <span>

#include "sim/sim_mpu.h"

namespace czlib {

class ProbedSimMpu : public SimMpu {
public:
    using SimMpu::SimMpu;

    // Bytes that arrive on MIDI IN now, as if sent by the device.
    void arrive(std::span<const std::uint8_t> bytes) { queue_from_device(bytes, now()); }
    // The next `count` status reads report transmit-busy.
    void hold_busy_for_status_reads(int count) { busy_reads_ = count; }
    // Called on every status read, before the status is formed.
    std::function<void()> on_status_read;

    std::uint8_t read_status() override {
        if (on_status_read) on_status_read();
        std::uint8_t status = SimMpu::read_status();
        if (busy_reads_ > 0) {
            --busy_reads_;
            status |= mpu::transmit_busy;
        }
        return status;
    }

    void wait(WaitFor what, KeySource* keys, std::optional<Clock::time_point> deadline) override {
        // Held busy by status reads alone: the next read may find it ready.
        if (busy_reads_ > 0 && has(what, WaitFor::transmit_ready) && !options().stays_busy) return;
        SimMpu::wait(what, keys, deadline);
    }

private:
    int busy_reads_ = 0;
};

// `options` with the interface keeping its own time: a silence waited out takes none.
inline SimMpu::Options on_own_clock(SimMpu::Options options = {}) {
    options.own_clock = true;
    return options;
}

}  // namespace czlib
