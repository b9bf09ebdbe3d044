// The link's exchanges timed and counted, as people run them:
//
// 1. A scan of the 64 names through the simulated USB MIDI interface
//    (sim:usb) with both directions paced at 31,250 baud: the elapsed time as
//    a ratio to the wire time of every byte that crossed (320 us each, both
//    directions). Goal: at most 1.02.
// 2. The same scan through the simulated CZ-1 behind a pty (czlib_sim_cz1
//    --usb --paced) reached as a device path, as a real port is: the system
//    calls czlib makes per byte received, beside a minimal blocking client
//    (poll, read) doing the same downloads. Goal: at most 2.5.
// 3. A library send (64 uploads) through that pty: czlib's processor time
//    as a ratio to the minimal client's. Goal: at most 1.5.
//
//   bench_scan [RUNS]    RUNS of part 1 (default 1)

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/wire.h"
#include "e2e/simulated_instrument.h"
#include "link/mpu.h"
#include "link/name_scan.h"
#include "link/transfer.h"
#include "shell/ports.h"
#include "sim/sim_cz1.h"
#include "sim/sim_mpu.h"
#include "support/pipe_keyboard.h"
#include "support/screen_console.h"

#include "bench_bounds.h"

namespace {

// The system calls of this thread through the device path, counted by the
// wrappers below while `counting` is set. A program-wide count is the only
// way a wrapper of the C library can report to the benchmark.
long system_calls = 0;
bool counting = false;

template <typename Function>
Function real(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {
ssize_t read(int fd, void* buffer, size_t count) {
    static auto next = real<ssize_t (*)(int, void*, size_t)>("read");
    if (counting) ++system_calls;
    return next(fd, buffer, count);
}
ssize_t write(int fd, const void* buffer, size_t count) {
    static auto next = real<ssize_t (*)(int, const void*, size_t)>("write");
    if (counting) ++system_calls;
    return next(fd, buffer, count);
}
int poll(struct pollfd* fds, nfds_t count, int timeout) {
    static auto next = real<int (*)(struct pollfd*, nfds_t, int)>("poll");
    if (counting) ++system_calls;
    return next(fds, count, timeout);
}
}

namespace {

using namespace czlib;

double cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Measured {
    double elapsed = 0;
    double cpu = 0;
    long calls = 0;
};

Measured measure(const std::function<void()>& work) {
    Measured m;
    system_calls = 0;
    double cpu_before = cpu_seconds();
    auto start = std::chrono::steady_clock::now();
    counting = true;
    work();
    counting = false;
    m.elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.cpu = cpu_seconds() - cpu_before;
    m.calls = system_calls;
    return m;
}

const double byte_seconds = std::chrono::duration<double>(midi_byte_time).count();

void scan_through_simulated_usb(int runs, bench::Bounds& bounds) {
    for (int run = 1; run <= runs; ++run) {
        SimCz1 cz1;
        SimMpu sim(&cz1, SimMpu::Options{.paced = true, .usb = true});
        mpu_reset(sim);
        ScreenConsole keyboard(60000);  // nobody touches it
        Machine machine{keyboard, sim};
        NameTable names{};
        std::size_t sent_before = sim.record().sent.size(), taken_before = sim.record().received.size();
        Measured m = measure([&] { scan_cz_names(machine, 0, names); });
        std::size_t crossed = sim.record().sent.size() - sent_before + sim.record().received.size() - taken_before;
        double wire = static_cast<double>(crossed) * byte_seconds;
        bool whole = cz1.counts().downloads == memory_locations;
        std::printf("1. scan through sim:usb, paced: %d tones in %.4f s; %zu bytes crossed = %.4f s on the wire; "
                    "ratio %.4f; cpu %.2f%% of elapsed%s\n",
                    cz1.counts().downloads, m.elapsed, crossed, wire, m.elapsed / wire, 100.0 * m.cpu / m.elapsed,
                    whole ? "" : "  (scan incomplete)");
        bounds.exactly("1. tones scanned", cz1.counts().downloads, memory_locations);
        bounds.at_most("1. scan time / wire time", m.elapsed / wire, 1.02);
    }
}

// The pty's terminal side opened raw, for the minimal client.
int open_raw(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    termios settings{};
    ::tcgetattr(fd, &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(fd, TCSANOW, &settings);
    return fd;
}

// The least a program can do for an exchange: write the message, then poll
// and read until `ends` bytes of answer (real-time bytes aside) have come.
void minimal_exchange(int fd, const std::vector<std::uint8_t>& message, std::size_t ends,
                      const std::vector<std::uint8_t>& close) {
    (void)!::write(fd, message.data(), message.size());
    std::size_t got = 0;
    std::uint8_t buffer[512];
    while (got < ends) {
        pollfd ready{fd, POLLIN, 0};
        ::poll(&ready, 1, 5000);
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) return;
        for (ssize_t i = 0; i < n; ++i) got += !cz::is_real_time(buffer[i]);
    }
    if (!close.empty()) (void)!::write(fd, close.data(), close.size());
}

void through_the_pty(bench::Bounds& bounds) {
    std::string dir = (std::filesystem::temp_directory_path() / "czlib-bench-XXXXXX").string();
    if (!::mkdtemp(dir.data())) throw std::runtime_error("cannot make a directory for the instrument");
    {
        e2e::SimulatedInstrument instrument(dir, {"--usb", "--paced"});
        if (instrument.path().empty()) throw std::runtime_error("the simulated instrument did not start");
        testing::PipeKeyboard keyboard;  // looking at it costs a call, as a terminal's does
        Screen screen;
        Console console(screen, keyboard);
        std::unique_ptr<MpuPort> port = open_midi_port(instrument.path());
        mpu_reset(*port);
        Machine machine{console, *port, AnswerWait{.limit = std::chrono::seconds(10)}};
        const double received = memory_locations * (6.0 + 288 + 1);

        NameTable names{};
        Measured scan = measure([&] { scan_cz_names(machine, 0, names); });
        int fd = open_raw(instrument.path());
        Measured minimal = measure([&] {
            for (int location = 0; location < memory_locations; ++location) {
                std::vector<std::uint8_t> request = cz::message_header(0, cz::send_request, static_cast<std::uint8_t>(location));
                request.insert(request.end(), {cz::channel_byte(0), cz::go_ahead});
                minimal_exchange(fd, request, 6 + 288 + 1, {cz::sysex_end});
            }
        });
        double per_byte = static_cast<double>(scan.calls) / received;
        std::printf("2. scan through the pty tool (--usb --paced): %.3f s; czlib %ld system calls = %.3f per byte received"
                    "; minimal blocking client %ld = %.3f per byte\n",
                    scan.elapsed, scan.calls, per_byte, minimal.calls, static_cast<double>(minimal.calls) / received);
        bounds.at_most("2. czlib's system calls per byte received", per_byte, 2.5);

        Tone tone = SimCz1::generated_tone(9);
        Measured send = measure([&] {
            for (int location = 0; location < memory_locations; ++location)
                cz_send_tone(machine, 0, static_cast<std::int16_t>(location), tone, names);
        });
        Measured minimal_send = measure([&] {
            for (int location = 0; location < memory_locations; ++location) {
                std::vector<std::uint8_t> message;
                cz::append_tone_message(message, tone, 0, static_cast<std::uint8_t>(location));
                minimal_exchange(fd, message, 6 + 1, {});
            }
        });
        double ratio = send.cpu / minimal_send.cpu;
        std::printf("3. library send of 64 tones through the pty tool (--usb --paced): czlib %.3f s, cpu %.4f s, %ld calls; "
                    "minimal client %.3f s, cpu %.4f s, %ld calls; cpu ratio %.2f\n",
                    send.elapsed, send.cpu, send.calls, minimal_send.elapsed, minimal_send.cpu, minimal_send.calls, ratio);
        bounds.at_most("3. czlib's processor time / the minimal client's", ratio, 1.5);
        ::close(fd);
        std::string report = instrument.stop();
        std::printf("   the instrument: %s", report.c_str());
    }
    std::filesystem::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::atoi(argv[1]) : 1;
    // The scan writes nothing, but keep the current directory out of it.
    bench::Bounds bounds;
    try {
        scan_through_simulated_usb(runs, bounds);
        through_the_pty(bounds);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "bench_scan: %s\n", failure.what());
        return 1;
    }
    return bounds.exit_status();
}
