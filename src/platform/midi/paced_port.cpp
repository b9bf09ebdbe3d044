/*
 * Wraps another MIDI port so that writes are followed by pauses, while reads and commands pass
 * straight through. Both write methods first sleep until the shared quiet_until_, then write, then
 * move it forward, so a pause costs the caller time only if it writes again too soon. Status and
 * wait consult the same time point, which makes a running pause look like a busy transmitter.
 */
#include "platform/midi/paced_port.h"

#include <time.h>

#include <cerrno>
#include <cstdio>

namespace czlib {

namespace {

std::string milliseconds_text(std::chrono::microseconds time) {
    char text[32];
    // %g drops trailing zeros: 1500 microseconds give "1.5 ms", 2000 give "2 ms".
    std::snprintf(text, sizeof text, "%g ms", static_cast<double>(time.count()) / 1000.0);
    return text;
}

class PacedPort : public MpuPort {
public:
    PacedPort(std::unique_ptr<MpuPort> port, Pacing pacing) : port_(std::move(port)), pacing_(pacing) {}

    std::uint8_t read_status() override {
        // Busy while a pause runs, as an interface that paces itself would be.
        std::uint8_t status = port_->read_status();
        if (Clock::now() < quiet_until_) status |= mpu::transmit_busy;
        return status;
    }
    std::uint8_t read_data() override { return port_->read_data(); }
    // A command neither waits for a running pause nor starts one.
    void write_command(std::uint8_t command) override { port_->write_command(command); }
    void wait(WaitFor what, KeySource* keys, std::optional<Clock::time_point> deadline) override {
        if (has(what, WaitFor::transmit_ready) && Clock::now() < quiet_until_) {
            // The wrapped port may already have room, so its own wait could return at once and
            // leave a caller spinning on the busy bit.
            sleep_until(deadline ? std::min(*deadline, quiet_until_) : quiet_until_);
            return;
        }
        port_->wait(what, keys, deadline);
    }
    std::string name() const override { return port_->name(); }
    bool carries_usb_midi() const override { return port_->carries_usb_midi(); }
    std::string description() const override {
        std::string text = port_->description() + ", paced";
        if (pacing_.after_byte.count() > 0) text += ": " + milliseconds_text(pacing_.after_byte) + " after each byte";
        if (pacing_.after_message.count() > 0)
            text += (pacing_.after_byte.count() > 0 ? ", " : ": ") + milliseconds_text(pacing_.after_message) + " after each message";
        return text;
    }

    void write_data(std::uint8_t byte) override {
        sleep_until(quiet_until_);
        port_->write_data(byte);
        quiet_until_ = Clock::now() + pacing_.after_byte;
    }

    void write_message(std::span<const std::uint8_t> bytes) override {
        sleep_until(quiet_until_);
        if (pacing_.after_byte.count() == 0) {
            port_->write_message(bytes);
        } else {
            for (std::size_t i = 0; i < bytes.size(); ++i) {
                port_->write_message(bytes.subspan(i, 1));
                // The last byte's pause is left to quiet_until_. With 1 ms per byte and 5 ms per
                // message, three bytes sleep twice here, then leave 6 ms running.
                if (i + 1 < bytes.size()) sleep_until(Clock::now() + pacing_.after_byte);
            }
        }
        // The pauses after the last byte and the message run on while the
        // answer is read; the next write waits for their end.
        quiet_until_ = Clock::now() + pacing_.after_byte + pacing_.after_message;
    }

private:
    static void sleep_until(Clock::time_point when) {
        if (Clock::now() >= when) return;
        timespec at = to_timespec(when);
        // The wake-up time is absolute, so resuming after a signal does not lengthen the pause.
        while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
        }
    }

    std::unique_ptr<MpuPort> port_;
    Pacing pacing_;
    // Starts at the clock's epoch, so the first write is not held back.
    Clock::time_point quiet_until_{};
};

}  // namespace

std::unique_ptr<MpuPort> paced_port(std::unique_ptr<MpuPort> port, Pacing pacing) {
    if (!pacing.any()) return port;
    return std::make_unique<PacedPort>(std::move(port), pacing);
}

}  // namespace czlib
