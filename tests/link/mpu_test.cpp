/*
 * Checks resetting, receiving and sending against a simulated interface, through its counters, the
 * bytes handed over and the errors thrown. The reset tests give the port options that make it
 * answer wrongly, stay busy or stay silent, while the ResetMpu tests start from a port already in
 * UART mode. A failed reset is looked at through two calls: mpu_reset throws a ResetUnanswered
 * that names the step, and reset_interface throws a PortError with the text made from it.
 */
#include "link/mpu.h"

#include "commands/transfer_report.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/errors.h"
#include "support/screen_console.h"
#include "support/probed_sim_mpu.h"

namespace czlib {
namespace {

// Members are built in the order written, and machine is built from console and sim, so it has to
// stay last.
struct ResetMpu : ::testing::Test {
    void SetUp() override { mpu_reset(sim); }
    ProbedSimMpu sim;
    ScreenConsole console;
    Machine machine{console, sim};
};

TEST(MpuReset, PutsTheInterfaceIntoUartMode) {
    ProbedSimMpu sim;
    mpu_reset(sim);
    EXPECT_TRUE(sim.in_uart_mode());
    EXPECT_EQ(sim.record().reset_commands, 1);
    EXPECT_EQ(sim.record().uart_commands, 1);
}

TEST(MpuReset, WritesTheResetAgainAfterAnyOtherAnswer) {
    SimMpu::Options options;
    // Three wrong answers and then the right one make 1 + 3 = 4 reset commands.
    options.wrong_answers_to_reset = 3;
    ProbedSimMpu sim(nullptr, options);
    mpu_reset(sim);
    EXPECT_EQ(sim.record().reset_commands, 4);
    EXPECT_EQ(sim.record().uart_commands, 1) << "the UART-mode command is not sent again";
    EXPECT_TRUE(sim.in_uart_mode());
}

TEST(MpuReset, WaitsForTheInterfaceToBeReadyBeforeEachCommand) {
    ProbedSimMpu sim;
    // Waiting for the interface to be ready is not a retry: after five busy status reads a single
    // reset command must still be enough.
    sim.hold_busy_for_status_reads(5);
    mpu_reset(sim);
    EXPECT_EQ(sim.record().reset_commands, 1);
    EXPECT_TRUE(sim.in_uart_mode());
}

TEST(MpuReset, GivesUpOnAnInterfaceThatNeverAnswers) {
    using Step = ResetUnanswered::Step;
    struct Case {
        SimMpu::Options options;
        Step step;
        const char* says;
    };
    // An interface that never becomes ready for the first command is reported just like one that
    // takes it and stays silent, so both cases expect the same step and text.
    const Case cases[] = {
        {SimMpu::Options{.acknowledges = false}, Step::reset_acknowledge,
         "MIDI port sim: the interface did not acknowledge the reset command within 2 seconds"},
        {SimMpu::Options{.stays_busy = true}, Step::reset_acknowledge,
         "MIDI port sim: the interface did not acknowledge the reset command within 2 seconds"},
    };
    for (const Case& c : cases) {
        ProbedSimMpu sim(nullptr, on_own_clock(c.options));
        auto start = sim.now();
        try {
            mpu_reset(sim);
            ADD_FAILURE() << "no error";
        } catch (const ResetUnanswered& failure) {
            EXPECT_EQ(failure.step, c.step);
            EXPECT_EQ(failure.port_name, "sim");
            EXPECT_EQ(reset_unanswered_text(failure), c.says);
        }
        // On the interface's own clock: the two seconds the interface is given.
        EXPECT_EQ(sim.now() - start, std::chrono::seconds(2));
        // The same unanswering port is reset once more, now through the call that reports the
        // failure as text.
        try {
            reset_interface(sim);
            ADD_FAILURE() << "no error";
        } catch (const PortError& failure) {
            EXPECT_EQ(std::string(failure.what()), c.says);
        }
    }
}

// A reset acknowledged, and the UART-mode command not taken: each step is named.
TEST(MpuReset, NamesTheStepTheInterfaceStoppedAt) {
    struct Case {
        std::function<void(SimMpu::Options&)> break_after_reset;
        const char* says;
    };
    const Case cases[] = {
        {[](SimMpu::Options& o) { o.stays_busy = true; },
         "MIDI port sim: the interface stayed busy and took no UART-mode command within 2 seconds"},
        {[](SimMpu::Options& o) { o.acknowledges = false; },
         "MIDI port sim: the interface did not acknowledge the UART-mode command within 2 seconds"},
    };
    for (const Case& c : cases) {
        ProbedSimMpu sim(nullptr, on_own_clock());
        // The fault is switched on in the middle of the reset. One reset command and one data read
        // mean that the acknowledge has been taken, so the first step succeeds and the UART-mode
        // command meets the fault.
        sim.on_status_read = [&] {
            if (sim.record().reset_commands == 1 && sim.record().data_reads == 1) c.break_after_reset(sim.options());
        };
        try {
            reset_interface(sim);
            ADD_FAILURE() << "no error";
        } catch (const PortError& failure) {
            EXPECT_EQ(std::string(failure.what()), c.says);
        }
        EXPECT_FALSE(sim.in_uart_mode());
    }
}

TEST_F(ResetMpu, ReceiveDropsRealTimeBytes) {
    // Four of the six bytes are MIDI real-time bytes, which may stand between any others. The
    // closing 0x00 shows that a zero counts as a byte received and not as nothing.
    const std::uint8_t bytes[] = {0xFE, 0xF8, 0x44, 0xFE, 0xFA, 0x00};
    sim.arrive(bytes);
    for (std::uint8_t expected : {0x44, 0x00}) {
        const Reception got = mpu_receive(machine, std::nullopt);
        EXPECT_EQ(got.kind, Reception::Kind::byte);
        EXPECT_EQ(got.byte, expected);
    }
}

// A byte waiting wins over a key: the key is looked at only once a wait has brought nothing, and stays for the keyboard.
TEST_F(ResetMpu, AKeyEndsTheWaitOnlyOnceNoByteIsWaiting) {
    const std::uint8_t bytes[] = {0x10, 0x20};
    sim.arrive(bytes);
    console.type("k");
    for (std::uint8_t expected : {0x10, 0x20}) {
        const Reception got = mpu_receive(machine, std::nullopt);
        EXPECT_EQ(got.kind, Reception::Kind::byte);
        EXPECT_EQ(got.byte, expected);
    }
    EXPECT_EQ(mpu_receive(machine, std::nullopt).kind, Reception::Kind::key);
    EXPECT_EQ(console.keys_left(), 1u) << "the key stays for the next prompt";
}

TEST_F(ResetMpu, AKeyPressedWhileWaitingEndsTheWait) {
    console.press_when_idle("k");
    EXPECT_EQ(mpu_receive(machine, std::nullopt).kind, Reception::Kind::key);
}

TEST(MpuSend, GivesUpOnAnInterfaceThatStaysBusy) {
    ProbedSimMpu sim;
    mpu_reset(sim);
    ScreenConsole console;
    Machine machine{console, sim};
    // Set only after the reset, which needs an interface that becomes ready. The send then fails
    // before its first byte, so not even the F0 is on record.
    sim.options().stays_busy = true;
    const std::uint8_t message[] = {0xF0, 0x44, 0xF7};
    EXPECT_THROW(mpu_put_message(machine, message), PortError);
    EXPECT_TRUE(sim.record().sent.empty());
}

}  // namespace
}  // namespace czlib
