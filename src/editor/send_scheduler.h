#pragma once
// When an edited tone goes to the instrument's edit buffer: once the keys
// have rested for a while after the last one, never while a tone is still on
// the wire, and only the newest of the tones wanted meanwhile. Driven by the
// clock values it is given, so it can be tested without waiting.

#include <chrono>
#include <optional>
#include <string>

#include "core/clock.h"
#include "core/tone.h"

namespace czlib {

// How long the keys must rest before a tone goes out: longer than the gap
// between a held key's repeats, short enough to feel at once.
inline constexpr std::chrono::milliseconds send_rest{150};

class SendScheduler {
public:
    explicit SendScheduler(bool on, std::chrono::milliseconds rest = send_rest) : on_(on), rest_(rest) {}

    // A key arrived at `now`: the rest starts again.
    void key_pressed(Clock::time_point now);
    // `tone` is to be heard; it replaces whatever was waiting to go.
    void want(const Tone& tone);
    // Nothing is to be heard after all: whatever was waiting to go stays back.
    void drop_wanted() { wanted_.reset(); }
    // The tone to put on the wire now, when one is waiting, the keys have
    // rested and no other is on the wire; it counts as on the wire until
    // finished() is called.
    std::optional<Tone> take_due(Clock::time_point now);
    // The send take_due started has ended, well or with `reason`. After a
    // failure nothing more is tried until the next change (or sending is
    // switched on again): an instrument that does not answer holds the
    // keyboard back for its answer limit on every try.
    void finished(bool ok, const std::string& reason = {});
    // When take_due may next give a tone; nothing when no wake-up is needed.
    std::optional<Clock::time_point> wake_at() const;

    // Switches sending on or off; switched on, the tone wanted last goes out
    // after the next rest unless the edit buffer already holds it.
    void set_on(bool on);
    bool on() const { return on_; }

    // "sent", "sending", "waiting for the keys to rest", "failed: why", "off".
    std::string status() const;
    // How many sends take_due has started.
    int sends() const { return sends_; }
    bool on_the_wire() const { return on_the_wire_; }

private:
    bool on_;
    std::chrono::milliseconds rest_;
    std::optional<Clock::time_point> last_key_;
    std::optional<Tone> wanted_;      // newest tone not yet heard
    std::optional<Tone> in_buffer_;   // what the edit buffer holds, as far as is known
    std::optional<Tone> on_wire_tone_;
    bool on_the_wire_ = false;
    bool retry_armed_ = true;  // false after a failure, until the next change
    std::string failure_;
    int sends_ = 0;
};

}  // namespace czlib
