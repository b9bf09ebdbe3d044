#pragma once
// The surroundings of a verb run from the shell: the process's own streams,
// the MIDI port of --midi=PORT and the keyboard of the terminal.

#include <memory>

#include "commands/verbs/verbs.h"
#include "shell/command_line.h"

namespace czlib {

// How long a verb waits for the instrument without --timeout.
inline constexpr std::chrono::seconds default_verb_timeout{10};

// The process's streams and, once connected, the MIDI port `line` names
// (none: the first raw port; never the simulated CZ-1 unasked), paced as it
// asks, with its --timeout (default_verb_timeout without one): a verb ends
// even when the instrument keeps silent and no terminal is there to press a key.
std::unique_ptr<VerbSurroundings> process_surroundings(const CommandLine& line);

}  // namespace czlib
