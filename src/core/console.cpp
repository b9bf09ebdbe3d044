/*
 * Passes formatted text and line input on to the console's screen and keys.
 */
#include "core/console.h"

#include <cstdarg>
#include <utility>

#include "core/line_editor.h"

namespace czlib {

void Console::printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    screen_.vprintf(format, args);
    va_end(args);
}

// Unqualified, the call would find this member instead of the free function.
std::optional<std::string> Console::read_line(std::size_t max_characters, LineFull full) {
    return czlib::read_line(screen_, keys_, max_characters, std::move(full));
}

}  // namespace czlib
