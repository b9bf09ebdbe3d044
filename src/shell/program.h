#pragma once
// Errors: the one place every failure ends: shown on the screen or as one line on stderr, with an exit status.
// The whole program from its arguments to its exit status.

#include <string>
#include <vector>

namespace czlib {

// Runs czlib with its arguments (program name excluded) and returns the exit
// status (core/exit_status.h).
int run_program(const std::vector<std::string>& args);

}  // namespace czlib
