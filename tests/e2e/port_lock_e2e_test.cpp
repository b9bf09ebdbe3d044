// One czlib to a port: a second one started on the port of a czlib at work
// is refused at once with that one's process id, and the first one's
// transfers go on undisturbed.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/librarian_session.h"
#include "e2e/shell_run.h"
#include "sim/sim_cz1.h"
#include "store/patch_bank.h"
#include "store/patch_files.h"

namespace czlib::e2e {
namespace {

using PortLockEndToEnd = LibrarianSession;

TEST_F(PortLockEndToEnd, ASecondCzlibOnThePortIsRefusedWithTheFirstOnesProcessId) {
    start();
    // The first czlib's menu holds the port; a download is under way while the second starts.
    terminal_->send("1");
    answer("What CZ patch do you want to store to disk (1-64) or (0) to quit :", "5\r");
    ShellRun second({"--midi=" + instrument_->path(), "get", "1"});
    EXPECT_EQ(second.wait(std::chrono::seconds(20)), 1);
    EXPECT_NE(shell_run_errors().find("it is in use by another czlib (process " + std::to_string(terminal_->pid()) + ")"),
              std::string::npos)
        << shell_run_errors();
    EXPECT_FALSE(std::filesystem::exists(file(patch_file))) << "the second stored nothing";

    answer("Choose a CZ patch to use (1-1) or (0) to change disk banks or quit :", "1\r");
    back_at_menu();
    const Tone fifth = SimCz1::generated_tone(4);
    EXPECT_EQ(czlib::testing::file_bytes(file(patch_file)), std::vector<std::uint8_t>(fifth.begin(), fifth.end()))
        << "the first one's download arrived whole";
    EXPECT_NE(quit().find("1 downloads, 0 uploads, 0 requests for another channel, 0 broken messages"), std::string::npos);
}

}  // namespace
}  // namespace czlib::e2e
