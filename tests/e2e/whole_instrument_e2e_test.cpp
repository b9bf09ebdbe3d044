// backup and restore against the simulated CZ-1 behind a pty: the whole
// instrument saved from one CZ-1 and put into another, asked for in a real
// terminal; send and get through the same pty.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "e2e/shell_run.h"
#include "e2e/simulated_instrument.h"
#include "e2e/terminal.h"
#include "sim/sim_cz1.h"
#include "store/patch_files.h"
#include "support/temp_dir.h"

namespace czlib::e2e {
namespace {

using ::testing::HasSubstr;
using czlib::testing::file_bytes;

// czlib from a shell against `cz1`; the exit status.
int shell(const SimulatedInstrument& cz1, std::vector<std::string> args) {
    args.insert(args.begin(), "--midi=" + cz1.path());
    ShellRun run(std::move(args));
    return run.wait(std::chrono::seconds(60));
}

TEST(WholeInstrumentEndToEnd, BackupOfOneCz1RestoredIntoAnotherWithOtherContents) {
    czlib::testing::TempDir dir;
    czlib::testing::put_file("CZPATCH.DAT", czlib::testing::bank_file_bytes(3));
    SimulatedInstrument first(dir.path(), {});
    ASSERT_EQ(shell(first, {"backup", "first.syx"}), 0) << shell_run_errors();
    const std::vector<std::uint8_t> image = file_bytes("first.syx");
    ASSERT_EQ(image.size(), 22016u);

    // Another CZ-1, two memories changed from the shell first.
    SimulatedInstrument second(dir.path(), {});
    ASSERT_EQ(shell(second, {"send", "1", "1"}), 0) << shell_run_errors();
    ASSERT_EQ(shell(second, {"send", "2", "64"}), 0) << shell_run_errors();
    ASSERT_EQ(shell(second, {"backup", "changed.syx"}), 0) << shell_run_errors();
    ASSERT_NE(file_bytes("changed.syx"), image);

    // Without a terminal and without --yes nothing is sent.
    EXPECT_EQ(shell(second, {"restore", "first.syx"}), 2);
    EXPECT_THAT(shell_run_errors(), HasSubstr("give --yes"));

    TerminalRun run;
    run.directory = dir.path();
    run.args = {"--midi=" + second.path(), "restore", "first.syx"};
    Terminal terminal(run);
    ASSERT_TRUE(terminal.wait_for_text("Overwrite them? (y/N)")) << terminal.screen();
    terminal.send("y");
    auto status = terminal.wait_for_exit(std::chrono::seconds(60));
    ASSERT_TRUE(status && status->code == 0) << terminal.screen();
    EXPECT_THAT(terminal.screen(), HasSubstr("Restored tones A1-H8, operation memories 1-64"));

    ASSERT_EQ(shell(second, {"backup", "again.syx"}), 0) << shell_run_errors();
    EXPECT_EQ(file_bytes("again.syx"), image) << "memories and operation memories byte for byte as backed up";

    ASSERT_EQ(shell(second, {"get", "64"}), 0) << shell_run_errors();
    EXPECT_EQ(file_bytes("CZPATCH.DAT").size(), 4 * tone_size);
}

}  // namespace
}  // namespace czlib::e2e
