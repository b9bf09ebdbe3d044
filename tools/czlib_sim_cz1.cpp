// The simulated CZ-1 on the far side of a pseudo-terminal, so that czlib's
// --midi=PATH transport can be driven end to end:
//
//   czlib_sim_cz1 [--SETTING ...] [--report-edit-buffer] [--path-file=FILE]
//
// Opens a pty in raw mode, announces the path of its terminal side (a line
// on standard output, or FILE written whole once the pty is ready), and
// answers the tone exchanges written to it until SIGTERM, SIGINT or SIGHUP,
// or until the process that started it ends. The terminal side stays open
// here as well, so a program may open and close it as often as it likes.
//
// --SETTING    each setting of --midi=sim:SETTING,..., read by the same code and
//              carried out by the same instrument and cables: --channel=N, --paced,
//              --usb, --sensing[=N|=Nms], --clock[=N|=Nms], --panel,
//              --offer[=N|=Nms], --protect, --disabled, --model=NAME, --cartridge, --hang
// --report-edit-buffer  each upload that changes the edit buffer, on standard error as
//              "edit buffer at MS: HEX", MS the steady clock in milliseconds, HEX the 144 bytes
//
// On exit it prints what the instrument did to standard error.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/timerfd.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock.h"
#include "core/errors.h"
#include "sim/sim_cz1.h"
#include "sim/sim_port.h"
#include "sim/sim_wires.h"

namespace {

using czlib::Clock;
using czlib::to_timespec;

struct Options {
    czlib::SimPortSettings line;
    bool report_edit_buffer = false;
    std::string path_file;
};

[[noreturn]] void die(const std::string& what) {
    std::fprintf(stderr, "czlib_sim_cz1: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

[[noreturn]] void usage(const std::string& problem) {
    std::fprintf(stderr,
                 "czlib_sim_cz1: %s\n"
                 "usage: czlib_sim_cz1 [--channel=N] [--paced] [--usb] [--sensing[=N|=Nms]] [--clock[=N|=Nms]]\n"
                 "                     [--panel] [--offer[=N|=Nms]] [--protect] [--disabled]\n"
                 "                     [--model=NAME] [--cartridge] [--hang]\n"
                 "                     [--report-edit-buffer] [--path-file=FILE]\n",
                 problem.c_str());
    std::exit(2);
}

Options parse(int argc, char** argv) {
    Options options;
    std::vector<std::string_view> line;  // the settings the simulated line shares with --midi=sim
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--report-edit-buffer")
            options.report_edit_buffer = true;
        else if (arg.starts_with("--path-file="))
            options.path_file = std::string(arg.substr(12));
        else
            line.push_back(arg);
    }
    try {
        options.line = czlib::parse_sim_arguments(line);
    } catch (const czlib::PortError& error) {
        usage(error.what());
    }
    return options;
}

void announce(const std::string& path, const std::string& path_file) {
    if (path_file.empty()) {
        std::printf("%s\n", path.c_str());
        if (std::fflush(stdout) != 0) die("standard output");
        return;
    }
    // Written aside and renamed, so a reader never finds half a path.
    std::string aside = path_file + ".part";
    FILE* out = std::fopen(aside.c_str(), "w");
    if (!out) die(aside);
    bool written = std::fprintf(out, "%s\n", path.c_str()) > 0;
    if (std::fclose(out) != 0 || !written) die(aside);
    if (std::rename(aside.c_str(), path_file.c_str()) != 0) die(path_file);
}

}  // namespace

int main(int argc, char** argv) {
    Options options = parse(argc, argv);
    // A test that dies leaves no instrument behind.
    pid_t starter = ::getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);

    sigset_t ending;
    sigemptyset(&ending);
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&ending, signal_number);
    if (::sigprocmask(SIG_BLOCK, &ending, nullptr) != 0) die("sigprocmask");
    int signals = ::signalfd(-1, &ending, SFD_CLOEXEC | SFD_NONBLOCK);
    if (signals < 0) die("signalfd");
    if (::getppid() != starter) return 0;  // the starter is already gone

    int master = -1, terminal = -1;
    if (::openpty(&master, &terminal, nullptr, nullptr, nullptr) != 0) die("openpty");
    termios settings{};
    if (::tcgetattr(terminal, &settings) != 0) die("tcgetattr");
    ::cfmakeraw(&settings);
    if (::tcsetattr(terminal, TCSANOW, &settings) != 0) die("tcsetattr");
    if (::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK) != 0) die("fcntl");
    char path[256];
    if (::ttyname_r(terminal, path, sizeof path) != 0) die("ttyname_r");

    int timer = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    if (timer < 0) die("timerfd_create");

    czlib::SimInstrument instrument(options.line);
    czlib::SimCz1& cz1 = instrument.cz1();
    czlib::SimLine line(instrument.device(), czlib::wire_settings(options.line));

    announce(path, options.path_file);
    czlib::Tone edit_buffer = cz1.edit_buffer();

    for (;;) {
        auto now = Clock::now();
        line.deliver(now);
        if (options.report_edit_buffer && cz1.edit_buffer() != edit_buffer) {
            edit_buffer = cz1.edit_buffer();
            std::string hex;
            for (std::uint8_t byte : edit_buffer) {
                char digits[3];
                std::snprintf(digits, sizeof digits, "%02X", byte);
                hex += digits;
            }
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
            std::fprintf(stderr, "edit buffer at %lld: %s\n", static_cast<long long>(ms), hex.c_str());
        }
        // Writes what has reached the host's side; the rest waits for room.
        auto& out = line.towards_host();
        std::vector<std::uint8_t> due;
        for (const czlib::SimWires::Arrival& t : out) {
            if (t.at > now) break;
            due.push_back(t.byte);
        }
        bool blocked = false;
        if (!due.empty()) {
            ssize_t n = ::write(master, due.data(), due.size());
            if (n < 0 && errno != EAGAIN && errno != EINTR && errno != EIO) die("write to the pty");
            for (ssize_t i = 0; i < n; ++i) out.pop_front();
            blocked = n < static_cast<ssize_t>(due.size());
        }

        std::optional<Clock::time_point> wake = line.next_event();
        if (wake && !blocked) {
            itimerspec when{};
            when.it_value = to_timespec(std::max(*wake, now + std::chrono::microseconds(1)));
            if (::timerfd_settime(timer, TFD_TIMER_ABSTIME, &when, nullptr) != 0) die("timerfd_settime");
        }
        pollfd fds[] = {
            {master, static_cast<short>(POLLIN | (blocked ? POLLOUT : 0)), 0},
            {signals, POLLIN, 0},
            {timer, POLLIN, 0},
        };
        int ready = ::poll(fds, wake && !blocked ? 3 : 2, -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            die("poll");
        }
        if (fds[1].revents & POLLIN) break;
        if (fds[0].revents & POLLIN) {
            std::uint8_t bytes[512];
            ssize_t n = ::read(master, bytes, sizeof bytes);
            if (n < 0 && errno != EAGAIN && errno != EINTR && errno != EIO) die("read from the pty");
            if (n > 0) line.from_host(std::span(bytes, static_cast<std::size_t>(n)), Clock::now());
        }
    }

    // What the host wrote before the end still reaches the instrument, so
    // that the report counts the exchange whose last byte was on the wire.
    for (;;) {
        std::uint8_t bytes[512];
        ssize_t n = ::read(master, bytes, sizeof bytes);
        if (n <= 0) break;
        line.from_host(std::span(bytes, static_cast<std::size_t>(n)), Clock::now());
    }
    line.deliver(Clock::now() + std::chrono::seconds(1));

    const auto& counts = cz1.counts();
    std::fprintf(stderr,
                 "czlib_sim_cz1: %d downloads, %d uploads, %d requests for another channel, %d broken messages, "
                 "%d requests refused by its settings, %d panel offers\n",
                 counts.downloads, counts.uploads, counts.ignored_requests, counts.broken_messages, counts.refused_requests,
                 counts.offers_given_up + counts.offers_taken);
    ::close(master);
    ::close(terminal);
    return 0;
}
