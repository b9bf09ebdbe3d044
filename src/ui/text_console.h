#pragma once
// A console with no keyboard, for drawing a screen in memory to print it as
// plain text: a key is always there and reads as Enter at once, so a screen
// that waits for a key before it returns does not wait.

#include <string>
#include <vector>

#include "core/console.h"

namespace czlib {

// Enter, always waiting.
class EnterKeys : public KeySource {
public:
    Key read_key() override { return Key{Key::enter}; }
    bool key_waiting() override { return true; }
    // A key is always waiting, so no wait: nothing is reported on `fds`.
    void wait_for_key_or(std::span<pollfd> fds, int timeout_ms) override;
};

class TextConsole : private ConsoleParts<Screen, EnterKeys>, public Console {
public:
    TextConsole() : Console(own_screen, own_keys) {}

    // The screen as lines of text: bytes outside printable ASCII as '.',
    // trailing spaces trimmed, the blank rows below the last written dropped.
    std::vector<std::string> lines() const;
};

}  // namespace czlib
