#pragma once
// A run of exchanges with the instrument under a progress bar, shared by the
// verbs that move the whole memory (pull, backup, restore).

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "commands/verbs/verbs.h"

namespace czlib::verbs {

// Where a run of exchanges stopped, and why.
struct TransferStop {
    int item = 0;                    // the one under way, from 0
    std::optional<std::string> cut;  // the message of the transfer cut short; none: a signal
    int status = 0;                  // the exit status it gives

    // "WHAT: message", or "interrupted at WHAT" after a signal.
    std::string text(const std::string& what) const { return cut ? what + ": " + *cut : "interrupted at " + what; }
};

// Runs step(0) to step(count - 1) under a progress bar: "Pulling
// [########........................] 16/64" on err(), redrawn in place on a
// terminal; elsewhere a line at every quarter, so a log stays short. A
// transfer cut short or a signal stops the run; the bar's line is then ended
// and the stop returned. Nothing: every step was done.
std::optional<TransferStop> transfer_each(VerbSurroundings& surroundings, std::string_view doing, int count,
                                          const std::function<void(int)>& step);

}  // namespace czlib::verbs
