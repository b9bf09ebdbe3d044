/*
 * Turns a drawn screen into plain text lines and gives the keyless console a wait that returns at
 * once.
 */
#include "ui/text_console.h"

#include "core/printable.h"

namespace czlib {

void EnterKeys::wait_for_key_or(std::span<pollfd> fds, int) {
    // Flags left by an earlier poll would otherwise read as fresh events.
    for (pollfd& fd : fds) fd.revents = 0;
}

std::vector<std::string> TextConsole::lines() const {
    std::vector<std::string> lines;
    for (int row = 1; row <= ScreenBuffer::rows; ++row) {
        std::string line = screen().cells().row_text(row);
        for (char& c : line)
            if (!is_printable(static_cast<unsigned char>(c))) c = '.';
        lines.push_back(line);
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

}  // namespace czlib
