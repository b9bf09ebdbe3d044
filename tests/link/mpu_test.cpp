#include "link/mpu.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "support/screen_console.h"
#include "support/probed_sim_mpu.h"

namespace czlib {
namespace {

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
    options.wrong_answers_to_reset = 3;
    ProbedSimMpu sim(nullptr, options);
    mpu_reset(sim);
    EXPECT_EQ(sim.record().reset_commands, 4);
    EXPECT_EQ(sim.record().uart_commands, 1) << "the UART-mode command is not sent again";
    EXPECT_TRUE(sim.in_uart_mode());
}

TEST(MpuReset, WaitsForTheInterfaceToBeReadyBeforeEachCommand) {
    ProbedSimMpu sim;
    sim.hold_busy_for_status_reads(5);
    mpu_reset(sim);
    EXPECT_EQ(sim.record().reset_commands, 1);
    EXPECT_TRUE(sim.in_uart_mode());
}

TEST(MpuReset, GivesUpOnAnInterfaceThatNeverAnswers) {
    struct Case {
        SimMpu::Options options;
        const char* says;
    };
    SimMpu::Options silent;
    silent.acknowledges = false;
    SimMpu::Options busy;
    busy.stays_busy = true;
    for (const Case& c : {Case{silent, "did not acknowledge the reset"}, Case{busy, "did not acknowledge the reset"}}) {
        ProbedSimMpu sim(nullptr, on_own_clock(c.options));
        auto start = sim.now();
        try {
            mpu_reset(sim);
            ADD_FAILURE() << "no error";
        } catch (const PortError& failure) {
            EXPECT_NE(std::string(failure.what()).find("sim"), std::string::npos) << failure.what();
            EXPECT_NE(std::string(failure.what()).find(c.says), std::string::npos) << failure.what();
        }
        // On the interface's own clock: the two seconds the interface is given.
        EXPECT_EQ(sim.now() - start, std::chrono::seconds(2));
    }
}

TEST_F(ResetMpu, ReceiveDropsRealTimeBytes) {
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
    sim.options().stays_busy = true;
    const std::uint8_t message[] = {0xF0, 0x44, 0xF7};
    EXPECT_THROW(mpu_put_message(machine, message), PortError);
    EXPECT_TRUE(sim.record().sent.empty());
}

}  // namespace
}  // namespace czlib
