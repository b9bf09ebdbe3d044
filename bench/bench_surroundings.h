#pragma once
// What the benchmarks run verbs in: output into memory, as a pipe to a pager
// would take it, and no port.

#include <sstream>
#include <string>
#include <vector>

#include "commands/verbs/verbs.h"
#include "core/errors.h"
#include "core/exit_status.h"
#include "shell/command_line.h"

namespace czlib::bench {

struct BenchSurroundings : VerbSurroundings {
    std::ostream& out() override { return out_text; }
    std::ostream& err() override { return err_text; }
    bool input_is_terminal() override { return false; }
    Machine connect() override { throw Error("the benchmark has no MIDI port"); }
    Machine connect_full_screen(PortUse) override { return connect(); }
    std::ostringstream out_text, err_text;
};

// Runs the verb of `arguments`; throws when it does not succeed.
inline int run_verb_quietly(const std::vector<std::string>& arguments) {
    BenchSurroundings surroundings;
    int status = run_verb(arguments, surroundings);
    if (status != exit_status::done) throw Error(arguments[0] + " failed: " + surroundings.err_text.str());
    return status;
}

}  // namespace czlib::bench
