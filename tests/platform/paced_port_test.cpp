/*
 * Measures the pauses that paced_port puts between bytes and messages when it wraps another port,
 * here a simulated interface that records what it is sent. Wall-clock time shows that the pauses
 * are kept, and the thread's processor time that they are slept through. The remaining tests check
 * when no wrapper is made and what a wrapper passes on from the port inside.
 */
#include "platform/midi/paced_port.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <vector>

#include "link/mpu.h"
#include "sim/sim_mpu.h"

namespace czlib {
namespace {

using namespace std::chrono_literals;

// User and system time of the calling thread alone; a blocked thread adds next to nothing, a
// spinning one adds its whole wait.
double thread_cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

TEST(PacedPort, SleepsAfterEachByteAndEachMessageWithoutSpinning) {
    auto owned = std::make_unique<SimMpu>();
    // The port takes ownership below, so this reference is good for as long as `port` lives.
    SimMpu& interface = *owned;
    std::unique_ptr<MpuPort> port = paced_port(std::move(owned), Pacing{.after_byte = 2ms, .after_message = 300ms});
    mpu_reset(*port);
    EXPECT_NE(port->description().find("2 ms after each byte, 300 ms after each message"), std::string::npos)
        << port->description();

    const std::vector<std::uint8_t> message = {0xF0, 0x44, 0x00, 0x00, 0x70, 0x11, 0x05, 0x70, 0x31, 0xF7};
    double cpu_before = thread_cpu_seconds();
    auto started = Clock::now();
    port->write_message(message);
    auto first = Clock::now() - started;
    port->write_message(message);  // waits out the pauses after the first
    auto both = Clock::now() - started;
    double cpu = thread_cpu_seconds() - cpu_before;

    // Ten bytes have nine pauses between them, 18 ms, before the last one can go out.
    EXPECT_GE(first, 9 * 2ms);
    // The pause after a message is long enough that a loaded machine cannot
    // hide it: the first write returns well before it is over.
    EXPECT_LT(first, 200ms) << "the pause after a message does not hold up reading the answer";
    // The second write first waits out what the first left behind: 18 + 2 + 300 + 18 = 338 ms in
    // all.
    EXPECT_GE(both, 9 * 2ms + 2ms + 300ms + 9 * 2ms);
    EXPECT_LT(cpu, 0.01) << "the pauses block";
    std::vector<std::uint8_t> twice = message;
    twice.insert(twice.end(), message.begin(), message.end());
    EXPECT_EQ(interface.record().sent, twice);
}

TEST(PacedPort, NoPacingLeavesThePortAsItIs) {
    auto owned = std::make_unique<SimMpu>();
    MpuPort* bare = owned.get();
    // The same pointer comes back, so no wrapper was put around the port.
    EXPECT_EQ(paced_port(std::move(owned), Pacing{}).get(), bare);
}

TEST(PacedPort, SaysWhetherThePortItPacesCarriesUsbMidi) {
    for (bool usb : {false, true}) {
        // The pause of 1 ms makes sure there is a wrapper to ask; with no pacing the simulated
        // port itself would answer.
        std::unique_ptr<MpuPort> port = paced_port(std::make_unique<SimMpu>(nullptr, SimMpu::Options{.usb = usb}), Pacing{.after_byte = 1ms});
        EXPECT_EQ(port->carries_usb_midi(), usb);
    }
}

}  // namespace
}  // namespace czlib
