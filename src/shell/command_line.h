#pragma once
// The command line: czlib's own options, which may stand anywhere, and the
// DOS forms after them: nothing, "/load", a channel 1-16, a channel and "/load".

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace czlib {

struct CommandLine {
    std::optional<std::string> midi_port;  // --midi=PORT
    bool list_midi = false;
    bool help = false;
    bool version = false;
    std::vector<std::string> arguments;  // what remains, in order
};

// Takes czlib's options out of the arguments (program name excluded).
// Throws UsageError for an option it cannot take.
CommandLine parse_command_line(const std::vector<std::string>& args);

struct StartupRequest {
    // The channel index given on the command line, to be stored; none: read it from the file.
    std::optional<std::int16_t> channel;
    // Scan the instrument's names instead of reading CZPATCH.NAM.
    bool scan_names = false;
};

// Reads the DOS forms. A channel that is not a whole number 1-16 is refused
// with UsageError.
StartupRequest interpret_startup_arguments(const std::vector<std::string>& arguments);

// The text of --help.
std::string usage_text();

}  // namespace czlib
