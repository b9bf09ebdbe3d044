#pragma once
// The whole program from its arguments to its exit status.

#include <string>
#include <vector>

namespace czlib {

// Exit statuses: 0 done, 1 a failure, 2 a usage error, 128 + N a signal N.
int run_program(const std::vector<std::string>& args);

}  // namespace czlib
