#pragma once
// The surroundings of a verb run from the shell: the process's own streams,
// the MIDI port of --midi=PORT and the keyboard of the terminal.

#include <memory>
#include <optional>
#include <string>

#include "commands/verbs/verbs.h"

namespace czlib {

// The process's streams and, once connected, the MIDI port of `midi_port`
// (none: the first raw port; never the simulated CZ-1 unasked).
std::unique_ptr<VerbSurroundings> process_surroundings(std::optional<std::string> midi_port);

}  // namespace czlib
