#pragma once
// A program run in a pseudo-terminal whose output is read through libvterm,
// so tests see the screen a user would see and type as a user would.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/screen_buffer.h"

struct VTerm;

namespace czlib::e2e {

using namespace std::chrono_literals;

struct ExitStatus {
    std::optional<int> code;    // the status it exited with
    std::optional<int> signal;  // or the signal that killed it
    double cpu_seconds = 0;     // user and system time it used
};

struct TerminalRun {
    std::filesystem::path directory;  // working directory of the program
    std::vector<std::string> args;    // program name excluded
    // Added to (or replacing in) the environment; TERM is xterm-256color and
    // LANG C.UTF-8 unless given here.
    std::vector<std::pair<std::string, std::string>> env;
    // Signals the program starts with ignored, as under nohup.
    std::vector<int> ignored_signals;
    int columns = 80;
    int rows = 25;
    // Whether the terminal grows as the xterm window-size request
    // (CSI 8 ; rows ; columns t) asks, as xterm does; most terminals ignore it.
    bool grows_when_asked = false;
    std::string program = CZLIB_BINARY;
};

class Terminal {
public:
    explicit Terminal(const TerminalRun& run);
    ~Terminal();  // kills the program if it still runs
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Reads the program's output until `text` is on the screen or `timeout`
    // has passed. Returns whether it is there.
    bool wait_for_text(std::string_view text, std::chrono::milliseconds timeout = 5s);
    // Reads the program's output until `row` (1-25) holds exactly `text`
    // (trailing spaces ignored).
    bool wait_for_row(int row, std::string_view text, std::chrono::milliseconds timeout = 5s);
    // Reads whatever output arrives within `time`.
    void settle(std::chrono::milliseconds time = 200ms);

    // Row 1..rows as UTF-8 text, trailing spaces removed.
    std::string row(int row) const;
    // Every row, each followed by '\n'.
    std::string screen() const;
    Position cursor() const;
    bool in_alternate_screen() const { return alternate_screen_; }
    // The sizes the program asked the terminal for, rows then columns.
    const std::vector<std::pair<int, int>>& size_requests() const { return size_requests_; }
    bool entered_alternate_screen() const { return entered_alternate_screen_; }

    // Raw bytes, as typed keys.
    void send(std::string_view bytes);
    // Changes the window size, as a user dragging the window does.
    void resize(int columns, int rows);
    // Closes the terminal's side of the pty: the program's terminal hangs up.
    void hang_up();
    pid_t pid() const { return pid_; }

    // Waits for the program to end, reading its output meanwhile; nothing
    // when it still runs after `timeout`.
    std::optional<ExitStatus> wait_for_exit(std::chrono::milliseconds timeout = 5s);

private:
    // Waits up to `timeout` for output and feeds what came to the emulator.
    // Returns false once the pty has nothing more to give.
    bool pump(std::chrono::milliseconds timeout);
    void reap(int wait_status, double cpu_seconds);

    int master_ = -1;
    int pid_fd_ = -1;
    pid_t pid_ = -1;
    VTerm* vterm_ = nullptr;
    int rows_;
    int columns_;
    bool alternate_screen_ = false;
    bool entered_alternate_screen_ = false;
    std::optional<ExitStatus> exit_;
    bool grows_when_asked_;
    std::vector<std::pair<int, int>> size_requests_;
    std::optional<std::pair<int, int>> resize_asked_;  // made once the output read so far is taken

    friend struct TerminalCallbacks;
};

}  // namespace czlib::e2e
