/*
 * Composes the exceptions' messages from file names, errno values and signal numbers.
 */
#include "core/errors.h"

#include <cstring>

#include "core/shown_name.h"

namespace czlib {

std::string system_reason(int errnum) { return std::strerror(errnum); }

// With action "open" and ENOENT, reason becomes "cannot open: No such file or directory".
FileError::FileError(const std::string& file_, const std::string& action, int errnum)
    : FileError(file_, "cannot " + action + ": " + system_reason(errnum)) {}

// Only the message takes the name through shown_name; file keeps it as given.
FileError::FileError(const std::string& file_, const std::string& what)
    : Error(shown_name(file_) + ": " + what), file(file_), reason(what) {}

Interrupted::Interrupted(int signal_number_)
    : ProgramEnd("interrupted by signal " + std::to_string(signal_number_)), signal_number(signal_number_) {}

}  // namespace czlib
