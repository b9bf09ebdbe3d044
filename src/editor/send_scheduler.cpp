/*
 * Holds at most one tone waiting and one on the wire. want() replaces the waiting tone, take_due()
 * moves it to the wire once the keys have rested, and finished() must follow each tone taken,
 * since nothing more goes out until then.
 */
#include "editor/send_scheduler.h"

namespace czlib {

void SendScheduler::key_pressed(Clock::time_point now) { last_key_ = now; }

void SendScheduler::want(const Tone& tone) {
    retry_armed_ = true;
    // During a send the buffer is about to change, so a match with its old content proves nothing
    // and the tone must still wait.
    if (in_buffer_ == tone && !on_the_wire_) {
        wanted_.reset();  // edited back to what the instrument plays already
        return;
    }
    wanted_ = tone;
}

std::optional<Tone> SendScheduler::take_due(Clock::time_point now) {
    if (!on_ || on_the_wire_ || !wanted_ || !retry_armed_) return std::nullopt;
    if (last_key_ && now - *last_key_ < rest_) return std::nullopt;
    on_wire_tone_ = *wanted_;
    wanted_.reset();
    on_the_wire_ = true;
    ++sends_;
    return on_wire_tone_;
}

void SendScheduler::finished(bool ok, const std::string& reason) {
    on_the_wire_ = false;
    if (ok) {
        in_buffer_ = on_wire_tone_;
        failure_.clear();
        if (wanted_ == in_buffer_) wanted_.reset();
        return;
    }
    in_buffer_.reset();  // a cut upload may have left anything there
    failure_ = reason;
    // The failed tone waits again unless a newer one already does, but stays put until want() or
    // set_on() arms the retry.
    if (!wanted_) wanted_ = on_wire_tone_;
    retry_armed_ = false;
}

std::optional<Clock::time_point> SendScheduler::wake_at() const {
    if (!on_ || on_the_wire_ || !wanted_ || !retry_armed_) return std::nullopt;
    // With no key pressed yet there is no rest to wait for, so the clock's epoch stands for due at
    // once.
    return last_key_ ? *last_key_ + rest_ : Clock::time_point{};
}

void SendScheduler::set_on(bool on) {
    on_ = on;
    failure_.clear();
    retry_armed_ = true;
}

std::string SendScheduler::status() const {
    if (!on_) return "off";
    if (on_the_wire_) return "sending";
    if (!failure_.empty()) return "failed: " + failure_;
    if (wanted_) return "waiting for the keys to rest";
    if (in_buffer_) return "sent";
    return "";
}

}  // namespace czlib
