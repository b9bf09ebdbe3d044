#include "link/mpu.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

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
        ProbedSimMpu sim(nullptr, c.options);
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        auto start = Clock::now();
        try {
            mpu_reset(sim);
            ADD_FAILURE() << "no error";
        } catch (const PortError& failure) {
            EXPECT_NE(std::string(failure.what()).find("sim"), std::string::npos) << failure.what();
            EXPECT_NE(std::string(failure.what()).find(c.says), std::string::npos) << failure.what();
        }
        auto waited = Clock::now() - start;
        EXPECT_GE(waited, std::chrono::milliseconds(1900));
        EXPECT_LT(waited, std::chrono::seconds(4));
        getrusage(RUSAGE_SELF, &after);
        auto cpu_us = (after.ru_utime.tv_sec - before.ru_utime.tv_sec) * 1000000L +
                      (after.ru_utime.tv_usec - before.ru_utime.tv_usec);
        EXPECT_LT(cpu_us, 500000) << "the wait must block, not spin";
    }
}

TEST_F(ResetMpu, GetDropsActiveSensing) {
    const std::uint8_t bytes[] = {0xFE, 0xFE, 0x44, 0xFE, 0x00};
    sim.arrive(bytes);
    std::int16_t value = 0;
    mpu_get(machine, value);
    EXPECT_EQ(value, 0x44);
    mpu_get(machine, value);
    EXPECT_EQ(value, 0x00);
}

TEST_F(ResetMpu, AWaitingKeyWinsWithoutReadingTheDataPort) {
    const std::uint8_t bytes[] = {0x10, 0x20, 0x30};
    sim.arrive(bytes);
    console.type("k");
    int data_reads = sim.record().data_reads;
    std::int16_t value = 0;
    for (int i = 0; i < 5; ++i) {
        mpu_get(machine, value);
        EXPECT_EQ(value, -1);
    }
    EXPECT_EQ(sim.record().data_reads, data_reads);
    EXPECT_EQ(console.keys_left(), 1u) << "the key stays for the next prompt";
    (void)console.read_key();
    mpu_get(machine, value);
    EXPECT_EQ(value, 0x10) << "the bytes stayed in the interface";
}

TEST_F(ResetMpu, AKeyPressedWhileWaitingEndsTheWait) {
    console.press_when_idle("k");
    std::int16_t value = 0;
    mpu_get(machine, value);
    EXPECT_EQ(value, -1);
}

TEST_F(ResetMpu, PutDiscardsAWaitingByteAndEachThatArrivesWhileBusy) {
    const std::uint8_t waiting[] = {0x01, 0x02};
    sim.arrive(waiting);
    std::size_t taken_before = sim.record().received.size();
    sim.hold_busy_for_status_reads(3);
    int status_reads = 0;
    sim.on_status_read = [&] {
        if (++status_reads == 2) {
            const std::uint8_t late[] = {0x03};
            sim.arrive(late);
        }
    };
    mpu_put(machine, 0x1F0);  // only the low 8 bits go out
    sim.on_status_read = nullptr;
    EXPECT_EQ(sim.record().sent, std::vector<std::uint8_t>{0xF0});
    std::vector<std::uint8_t> thrown_away(sim.record().received.begin() + taken_before, sim.record().received.end());
    EXPECT_EQ(thrown_away, (std::vector<std::uint8_t>{0x01, 0x02, 0x03}))
        << "one byte is thrown away on each pass";
    EXPECT_TRUE(sim.read_status() & mpu::receive_empty);
}

TEST_F(ResetMpu, PutWaitsOutThePacedWire) {
    SimMpu::Options options;
    options.paced = true;
    ProbedSimMpu paced(nullptr, options);
    mpu_reset(paced);
    Machine wire{console, paced};
    auto start = Clock::now();
    for (int i = 0; i < 50; ++i) mpu_put(wire, static_cast<std::int16_t>(i));
    EXPECT_GE(Clock::now() - start, 49 * midi_byte_time);
    EXPECT_EQ(paced.record().sent.size(), 50u);
}

TEST(MpuPut, GivesUpOnAnInterfaceThatStaysBusy) {
    ProbedSimMpu sim;
    mpu_reset(sim);
    ScreenConsole console;
    Machine machine{console, sim};
    sim.options().stays_busy = true;
    EXPECT_THROW(mpu_put(machine, 0x42), PortError);
    EXPECT_TRUE(sim.record().sent.empty());
}

}  // namespace
}  // namespace czlib
