#pragma once
// An interface that passes everything on to another until it breaks down:
// after so many data bytes written, or read, it fails as an unplugged one does.

#include <string>

#include "core/errors.h"
#include "core/mpu_port.h"

namespace czlib::testing {

class FailingPort : public MpuPort {
public:
    // A negative count never runs out.
    FailingPort(MpuPort& inner, int writes_left, int reads_left = -1)
        : inner_(inner), writes_left_(writes_left), reads_left_(reads_left) {}

    std::uint8_t read_status() override { return inner_.read_status(); }
    std::uint8_t read_data() override {
        if (reads_left_-- == 0) throw PortError("MIDI port fake: read failed: Input/output error");
        return inner_.read_data();
    }
    void write_data(std::uint8_t byte) override {
        if (writes_left_-- == 0) throw PortError("MIDI port fake: write failed: No such device");
        inner_.write_data(byte);
    }
    void write_command(std::uint8_t command) override { inner_.write_command(command); }
    void wait(WaitFor what, KeySource* keyboard, std::optional<Clock::time_point> deadline) override {
        inner_.wait(what, keyboard, deadline);
    }
    std::string name() const override { return "fake"; }
    std::string description() const override { return "a failing port"; }

private:
    MpuPort& inner_;
    int writes_left_;
    int reads_left_;
};

}  // namespace czlib::testing
