#pragma once
// A keyboard whose keys are scripted in advance: tests drive dialogues with
// it; benchmarks use it as a keyboard nobody touches.

#include <deque>
#include <functional>
#include <string_view>

#include "core/key_source.h"

namespace czlib {

class ScriptedKeys : public KeySource {
public:
    // How long a wait with nothing to show for it lasts before the keyboard
    // counts as idle (see press_when_idle).
    explicit ScriptedKeys(int idle_ms = 2000) : idle_ms_(idle_ms) {}

    // Keys typed ahead: waiting at once.
    void type(std::string_view keys);
    void type_line(std::string_view line);
    void press(int key_code);
    // Keys a person presses only once the program sits waiting with nothing
    // arriving from MIDI: the way to cut short an exchange that stalls.
    void press_when_idle(std::string_view keys);
    // Runs `action` once, when the idle keys come: the program waits then.
    void when_idle(std::function<void()> action) { on_idle_ = std::move(action); }

    // From now on a wait with a time limit shorter than the idle time and no
    // MIDI device to watch lasts its time and ends without the idle keys, as
    // a real keyboard left alone does: for views that act once the keys rest.
    void let_short_waits_pass() { short_waits_pass_ = true; }

    Key read_key() override;
    bool key_waiting() override;
    void wait_for_key_or(std::span<pollfd> fds, int timeout_ms) override;

    std::size_t keys_left() const { return keys_.size() + idle_keys_.size(); }

private:
    bool release_idle_keys();

    std::deque<Key> keys_;
    std::deque<Key> idle_keys_;
    int idle_ms_;
    bool short_waits_pass_ = false;
    std::function<void()> on_idle_;
};

}  // namespace czlib
