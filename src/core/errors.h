#pragma once
// Failures below the dialogues travel as exceptions of these types; the menu
// loop catches them in one place and shows the message in the prompt area.

#include <stdexcept>
#include <string>

namespace czlib {

struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A file could not be opened, positioned, read, written or closed.
// The message names the file (as shown_name shows it) and the system's reason.
struct FileError : Error {
    FileError(const std::string& file, const std::string& action, int errnum);
    FileError(const std::string& file, const std::string& what);
    // The file named, and what happened to it (the message after "FILE: ").
    std::string file;
    std::string reason;
};

// A command line czlib cannot take: exit status 2 and the synopsis.
struct UsageError : Error {
    using Error::Error;
};

// A MIDI port failed or the interface behind it did not answer.
// The message names the port.
struct PortError : Error {
    using Error::Error;
};

// The run is over whatever the command was doing. Not an Error, so that no
// dialogue's failure report swallows it.
struct ProgramEnd : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Keyboard input has ended for good: the terminal is gone, or a test
// script has no more keys.
struct InputEnded : ProgramEnd {
    using ProgramEnd::ProgramEnd;
};

// A termination signal arrived (SIGINT, SIGQUIT, SIGTERM, SIGHUP).
struct Interrupted : ProgramEnd {
    explicit Interrupted(int signal_number);
    int signal_number;
};

// The system's text for an errno value.
std::string system_reason(int errnum);

}  // namespace czlib
