// The pull verb run from a shell against the simulated CZ-1 behind a pty,
// reached through --midi=PATH: the whole memory lands in the next bank, and
// a pull cut short leaves every file as it was.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "e2e/shell_run.h"
#include "e2e/simulated_instrument.h"
#include "core/tone.h"
#include "sim/sim_cz1.h"
#include "support/temp_dir.h"

namespace czlib::e2e {
namespace {

using czlib::testing::file_bytes;
using czlib::testing::put_file;

// One repeated byte fills every record, so a test can tell by value where a record came from; a
// fill of 0 gives the form of an emptied slot.
std::vector<std::uint8_t> records(int count, std::uint8_t fill) {
    return std::vector<std::uint8_t>(static_cast<std::size_t>(count) * tone_size, fill);
}

TEST(PullEndToEnd, TheWholeMemoryLandsInTheNextBank) {
    czlib::testing::TempDir dir;
    put_file("CZPATCH.DAT", records(3, 0x11));
    SimulatedInstrument cz1(dir.path(), {});
    ASSERT_FALSE(cz1.path().empty());

    ShellRun pull({"--midi=" + cz1.path(), "pull"});
    ASSERT_EQ(pull.wait(std::chrono::seconds(60)), 0) ;

    std::vector<std::uint8_t> bank = file_bytes("CZPATCH.DAT");
    ASSERT_EQ(bank.size(), 128u * tone_size) << "bank 2 holds the pull; the emptied slots pad bank 1";
    EXPECT_EQ(std::vector<std::uint8_t>(bank.begin(), bank.begin() + 3 * tone_size), records(3, 0x11));
    // Three records are in use, so 64 - 3 = 61 zero-filled ones must follow for the pull to start
    // on a bank boundary, at record 65.
    EXPECT_EQ(std::vector<std::uint8_t>(bank.begin() + 3 * tone_size, bank.begin() + 64 * tone_size), records(61, 0));
    std::vector<std::uint8_t> names = file_bytes("CZPATCH.NAM");
    ASSERT_EQ(names.size(), 1024u);
    for (int location = 0; location < memory_locations; ++location) {
        Tone expected = SimCz1::generated_tone(location);
        // The cast keeps the offset signed for the iterator arithmetic. Location 0 is read at
        // record index 64, location 63 at index 127.
        auto at = bank.begin() + (64 + location) * static_cast<long>(tone_size);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), at)) << "memory " << location + 1;
        // The names file has 1024 / 64 = 16 bytes for each location, matched against the tone's
        // tail from name_offset on; location 4 begins at byte 64.
        EXPECT_TRUE(std::equal(expected.begin() + name_offset, expected.end(), names.begin() + location * 16));
    }
    EXPECT_EQ(file_bytes("CZPBAK.DAT"), records(3, 0x11));
}

TEST(PullEndToEnd, APullCutShortLeavesEveryFileAsItWas) {
    czlib::testing::TempDir dir;
    // The files differ in fill and length, so a backup made before the interrupt shows: CZPBAK.DAT
    // would hold two records of 0x22.
    put_file("CZPATCH.DAT", records(2, 0x22));
    put_file("CZPBAK.DAT", records(1, 0x33));
    put_file("CZPATCH.NAM", std::vector<std::uint8_t>(1024, 'n'));
    SimulatedInstrument cz1(dir.path(), {"--paced"});  // about 6 seconds for the whole memory
    ASSERT_FALSE(cz1.path().empty());

    ShellRun pull({"--midi=" + cz1.path(), "pull"});
    // Interrupted once the exchanges have begun, as its progress line shows.
    ASSERT_TRUE(wait_for_errors("Pulling [", std::chrono::seconds(10))) << shell_run_errors();
    pull.signal(SIGINT);
    // wait() gives 128 plus the signal number for a process ended by a signal, 130 for SIGINT; a
    // plain exit with status 130 passes too.
    EXPECT_EQ(pull.wait(std::chrono::seconds(10)), 128 + SIGINT);

    EXPECT_EQ(file_bytes("CZPATCH.DAT"), records(2, 0x22));
    EXPECT_EQ(file_bytes("CZPBAK.DAT"), records(1, 0x33));
    EXPECT_EQ(file_bytes("CZPATCH.NAM"), std::vector<std::uint8_t>(1024, 'n'));
    std::vector<std::uint8_t> said = file_bytes("czlib.err");
    std::string message(said.begin(), said.end());
    EXPECT_NE(message.find("nothing"), std::string::npos) << message;
}

}  // namespace
}  // namespace czlib::e2e
