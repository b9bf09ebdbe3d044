#pragma once
// What stands in for the DOS machine: its console and its MIDI interface.
// Commands and the link layer reach the outside world only through these.

#include <chrono>
#include <optional>

namespace czlib {

class Console;
class MpuPort;

// How long the link waits for the instrument before it says or does something.
struct AnswerWait {
    // This long without a byte from the instrument cuts the exchange short;
    // none: only a key ends the wait.
    std::optional<std::chrono::milliseconds> limit{};
    // This long without a byte shows what to check in the prompt area; none: never.
    std::optional<std::chrono::milliseconds> hint_after{};
};

struct Machine {
    Console& console;
    MpuPort& port;
    AnswerWait answer_wait{};
};

}  // namespace czlib
