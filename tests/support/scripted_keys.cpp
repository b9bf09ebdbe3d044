#include "support/scripted_keys.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "core/errors.h"

namespace czlib {

void ScriptedKeys::type(std::string_view keys) {
    for (char c : keys) keys_.push_back(Key{static_cast<unsigned char>(c)});
}

void ScriptedKeys::type_line(std::string_view line) {
    type(line);
    press(Key::enter);
}

void ScriptedKeys::press(int key_code) { keys_.push_back(Key{key_code}); }

void ScriptedKeys::press_when_idle(std::string_view keys) {
    for (char c : keys) idle_keys_.push_back(Key{static_cast<unsigned char>(c)});
}

// The idle keys come as one burst, the way a person presses them once they
// see the program waiting.
bool ScriptedKeys::release_idle_keys() {
    if (idle_keys_.empty()) return false;
    keys_.insert(keys_.end(), idle_keys_.begin(), idle_keys_.end());
    idle_keys_.clear();
    if (auto action = std::exchange(on_idle_, nullptr)) action();
    return true;
}

Key ScriptedKeys::read_key() {
    if (keys_.empty() && !release_idle_keys()) throw InputEnded("the scripted keys have run out");
    Key key = keys_.front();
    keys_.pop_front();
    return key;
}

bool ScriptedKeys::key_waiting() { return !keys_.empty(); }

void ScriptedKeys::wait_for_key_or(std::span<pollfd> fds, int timeout_ms) {
    for (auto& fd : fds) fd.revents = 0;
    if (key_waiting()) return;
    if (short_waits_pass_ && fds.empty() && timeout_ms >= 0 && timeout_ms < idle_ms_) {
        ::poll(nullptr, 0, timeout_ms);
        return;
    }
    int limit = timeout_ms < 0 ? idle_ms_ : std::min(timeout_ms, idle_ms_);
    // Nothing to watch and no key to come: the wait still takes its time, as a real one does.
    bool sleeps = fds.empty() && idle_keys_.empty() && timeout_ms > 0;
    int ready = fds.empty() ? (sleeps ? ::poll(nullptr, 0, limit) : 0) : ::poll(fds.data(), fds.size(), limit);
    if (ready < 0 && errno != EINTR) throw InputEnded("poll failed: " + system_reason(errno));
    if (ready != 0) return;
    if (timeout_ms >= 0 && timeout_ms <= idle_ms_ && !fds.empty()) return;
    if (!release_idle_keys() && timeout_ms < 0)
        throw InputEnded("the scripted keys have run out while the program waits");
}

}  // namespace czlib
