#pragma once
// Pacing for interfaces that lose bytes sent back to back: a pause after each
// byte and after each message, slept (never spun) on the monotonic clock.

#include <chrono>
#include <memory>

#include "core/mpu_port.h"

namespace czlib {

struct Pacing {
    std::chrono::microseconds after_byte{0};     // --pace=MS
    std::chrono::microseconds after_message{0};  // --message-pause=MS
    bool any() const { return after_byte.count() > 0 || after_message.count() > 0; }
};

// `port` with the pauses of `pacing` after what is written to it; the rest
// passes unchanged.
std::unique_ptr<MpuPort> paced_port(std::unique_ptr<MpuPort> port, Pacing pacing);

}  // namespace czlib
