#pragma once
// Keys for a benchmark that come at set times, as a person's or a held key's
// repeats do; the waits sleep in poll.

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <deque>

#include "core/clock.h"
#include "core/errors.h"
#include "core/key_source.h"

namespace czlib::bench {

// Keys that come at set times, as a held key's repeats do; waits sleep in poll.
class KeysOnTime : public KeySource {
public:
    void at(Clock::time_point when, int code) { keys_.push_back({when, Key{code}}); }

    Key read_key() override {
        if (keys_.empty()) throw InputEnded("no more keys");
        while (!key_waiting()) wait_for_key_or({}, -1);
        Key key = keys_.front().key;
        keys_.pop_front();
        return key;
    }
    bool key_waiting() override { return !keys_.empty() && keys_.front().when <= Clock::now(); }
    void wait_for_key_or(std::span<pollfd> fds, int timeout_ms) override {
        int until_key = keys_.empty() ? -1 : poll_timeout_until(keys_.front().when);
        int limit = timeout_ms < 0 ? until_key : until_key < 0 ? timeout_ms : std::min(timeout_ms, until_key);
        if (::poll(fds.data(), fds.size(), limit) < 0) throw InputEnded("poll failed");
    }

private:
    struct Timed {
        Clock::time_point when;
        Key key;
    };
    std::deque<Timed> keys_;
};

}  // namespace czlib::bench
