// How much processor time mpu_receive uses while it waits on a silent port until
// a key is pressed. The wait must sleep in poll, not spin: the goal is under
// 1% of the wall time.
//
//   bench_idle_wait [SECONDS]    (default 3: how long each wait lasts)

#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "link/mpu.h"
#include "core/console.h"
#include "core/errors.h"
#include "shell/ports.h"
#include "sim/sim_port.h"

#include "bench_bounds.h"

namespace {

using namespace czlib;

// A keyboard nobody touches until a key arrives after a set time, through a
// timer descriptor polled together with the port.
class LateKeyboard : public KeySource {
public:
    // The timer starts here, so the key arrives `seconds` after construction, not after the wait
    // begins. The time is split into whole seconds and nanoseconds: 2.5 becomes 2 s and
    // 500,000,000 ns. The interval stays zero, so it expires once.
    explicit LateKeyboard(double seconds) {
        timer_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        if (timer_ < 0) throw std::runtime_error("timerfd_create failed");
        itimerspec when{};
        when.it_value.tv_sec = static_cast<time_t>(seconds);
        when.it_value.tv_nsec = static_cast<long>((seconds - static_cast<double>(when.it_value.tv_sec)) * 1e9);
        if (::timerfd_settime(timer_, 0, &when, nullptr) != 0) throw std::runtime_error("timerfd_settime failed");
    }
    ~LateKeyboard() override { ::close(timer_); }
    // The object owns the descriptor; a copy would close it a second time.
    LateKeyboard(const LateKeyboard&) = delete;
    LateKeyboard& operator=(const LateKeyboard&) = delete;

    // The descriptor does not block, so a call before the expiry throws InputEnded instead of
    // waiting. A successful read clears the expiry, so the key is delivered once.
    Key read_key() override {
        std::uint64_t expirations = 0;
        if (::read(timer_, &expirations, sizeof expirations) != sizeof expirations) throw InputEnded("no key");
        return Key{'x'};
    }
    // A zero timeout only asks; the expiry stays pending for read_key to take.
    bool key_waiting() override {
        pollfd fd{timer_, POLLIN, 0};
        return ::poll(&fd, 1, 0) == 1;
    }
    // The timer goes last in a copy of the caller's list, so the indexes still match when revents
    // are copied back. The caller sees no event for the timer itself and learns of the key from
    // key_waiting.
    void wait_for_key_or(std::span<pollfd> fds, int timeout_ms) override {
        std::vector<pollfd> all(fds.begin(), fds.end());
        all.push_back({timer_, POLLIN, 0});
        if (::poll(all.data(), all.size(), timeout_ms) < 0) throw InputEnded("poll failed");
        for (std::size_t i = 0; i < fds.size(); ++i) fds[i].revents = all[i].revents;
    }

private:
    int timer_ = -1;
};

// User and system time of the whole process, so work done on other threads counts too.
double cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Holds mpu_receive on `port` until the late key comes; returns the CPU share.
double measure(const char* label, MpuPort& port, double seconds) {
    // Reset before the keyboard exists, so that its time neither uses up the timer nor enters the
    // figures.
    mpu_reset(port);
    LateKeyboard keyboard(seconds);
    Screen screen;
    Console console(screen, keyboard);
    Machine machine{console, port};
    double cpu_before = cpu_seconds();
    auto started = std::chrono::steady_clock::now();
    const Reception got = mpu_receive(machine, std::nullopt);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    double cpu = cpu_seconds() - cpu_before;
    // In percent: 0.003 s of processor time over 3 s of wall time gives 0.1.
    double share = 100.0 * cpu / wall;
    std::printf("%-32s %6.2f s wall  %8.5f s CPU  %7.4f %%  (mpu_receive gave %s)\n", label, wall, cpu, share,
                got.kind == Reception::Kind::key ? "the key" : "no key");
    return share;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    // atof gives 0 for text that is no number, which ends here too. A zero time would disarm the
    // timer, and the key would never come.
    if (seconds <= 0) {
        std::fprintf(stderr, "usage: bench_idle_wait [SECONDS]\n");
        return 2;
    }
    try {
        int master = -1, slave = -1;
        // The master end stays open and unwritten during the measurement: closing it would hang up
        // the line, and writing to it would end the silence.
        if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
        std::unique_ptr<MpuPort> pty_port = open_midi_port(::ttyname(slave));
        std::unique_ptr<MpuPort> sim_port = open_sim_port("sim");

        std::printf("mpu_receive waiting %.1f s on a silent port for a key:\n", seconds);
        // The waits run one after the other, so the default of 3 s takes about 6 s in all.
        double pty_share = measure("device path over a silent pty", *pty_port, seconds);
        double sim_share = measure("simulated interface", *sim_port, seconds);
        ::close(master);
        ::close(slave);
        bench::Bounds bounds;
        bounds.at_most("processor share of the wait on a pty", pty_share, 1, "%");
        bounds.at_most("processor share of the wait on the simulated interface", sim_share, 1, "%");
        return bounds.exit_status();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "bench_idle_wait: %s\n", failure.what());
        return 1;
    }
}
