#pragma once
// The whole program from its arguments to its exit status.

#include <string>
#include <vector>

namespace czlib {

// Runs czlib with its arguments (program name excluded) and returns the exit
// status (core/exit_status.h).
int run_program(const std::vector<std::string>& args);

}  // namespace czlib
