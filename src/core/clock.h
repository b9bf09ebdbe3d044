#pragma once
// Turning deadlines into what poll and timerfd take.

#include <time.h>

#include <algorithm>
#include <chrono>
#include <optional>

namespace czlib {

// steady_clock is CLOCK_MONOTONIC on Linux, so its time points arm a
// CLOCK_MONOTONIC timer directly.
using Clock = std::chrono::steady_clock;

// Milliseconds left until `deadline`, rounded up, for poll; -1 (no limit)
// without one, 0 once it has passed.
inline int poll_timeout_until(std::optional<Clock::time_point> deadline) {
    if (!deadline) return -1;
    auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
}

// A time point as an absolute CLOCK_MONOTONIC time.
inline timespec to_timespec(Clock::time_point t) {
    auto since = t.time_since_epoch();
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
    auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds);
    return timespec{static_cast<time_t>(seconds.count()), static_cast<long>(nanos.count())};
}

}  // namespace czlib
