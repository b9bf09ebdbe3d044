// backup and restore against the simulated CZ-1 behind a pty: the whole
// instrument saved from one CZ-1 and put into another, asked for in a real
// terminal; send and get through the same pty. On a simulated CZ-101 and
// CZ-5000: their memories in their own messages, put back from a terminal,
// and an image of one refused by the other before anything is sent.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "e2e/shell_run.h"
#include "e2e/simulated_instrument.h"
#include "e2e/terminal.h"
#include "sim/sim_cz1.h"
#include "store/patch_files.h"
#include "support/line_width.h"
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
    ASSERT_EQ(shell(second, {"send", "--no-keep", "1", "1"}), 0) << shell_run_errors();
    ASSERT_EQ(shell(second, {"send", "--no-keep", "2", "64"}), 0) << shell_run_errors();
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
    // Memories 1 and 64 hold records 1 and 2; the other 62 tones are kept before they are replaced.
    ASSERT_TRUE(terminal.wait_for_text("Keep the 64 tones the CZ-1 holds now in the bank first? (Y/N)")) << terminal.screen();
    terminal.send("y");
    auto status = terminal.wait_for_exit(std::chrono::seconds(60));
    ASSERT_TRUE(status && status->code == 0) << terminal.screen();
    EXPECT_THAT(terminal.screen(), HasSubstr("62 tones the memories held, not in the bank: kept as records 4-65."));
    EXPECT_THAT(terminal.screen(), HasSubstr("Restored tones A1-H8, operation memories 1-64"));

    ASSERT_EQ(shell(second, {"backup", "again.syx"}), 0) << shell_run_errors();
    EXPECT_EQ(file_bytes("again.syx"), image) << "memories and operation memories byte for byte as backed up";

    ASSERT_EQ(shell(second, {"get", "64"}), 0) << shell_run_errors();
    EXPECT_EQ(file_bytes("CZPATCH.DAT").size(), 66 * tone_size);
}

TEST(WholeInstrumentEndToEnd, EachModelsMemoriesGoBackIntoItAndItsImageIsRefusedByAnotherModel) {
    struct Case {
        const char* model;
        std::size_t memories;
        const char* name;
        const char* other;  // the other model, which refuses the image
        const char* says;
        const char* restored;
    };
    const Case cases[] = {
        {"cz101", 16, "CZ-101", "cz230s", "was made from a CZ-101 or CZ-1000; this collection's instrument is a CZ-230S", "tones 1-16"},
        {"cz5000", 32, "CZ-5000", "cz101", "was made from a CZ-3000 or CZ-5000; this collection's instrument is a CZ-101", "tones A1-D8"},
    };
    constexpr std::size_t message = 264;  // F0 44 00 00 7n 20 pp, 256 nibbles, F7
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        czlib::testing::TempDir dir;
        SimulatedInstrument instrument(dir.path(), {std::string("--model=") + c.model});
        ASSERT_EQ(shell(instrument, {std::string("--instrument=") + c.model, "backup", "first.syx"}), 0) << shell_run_errors();
        const std::vector<std::uint8_t> image = file_bytes("first.syx");
        ASSERT_EQ(image.size(), c.memories * message);
        EXPECT_EQ(std::vector<std::uint8_t>(image.begin(), image.begin() + 7),
                  (std::vector<std::uint8_t>{0xF0, 0x44, 0x00, 0x00, 0x70, 0x20, 0x20}));

        // The image with the tones of memories 1 and 2 swapped, each message keeping its pp.
        std::vector<std::uint8_t> changed = image;
        std::swap_ranges(changed.begin() + 7, changed.begin() + message - 1, changed.begin() + message + 7);
        ASSERT_NE(changed, image);
        czlib::testing::put_file("changed.syx", changed);

        // The collection keeps its model: no --instrument from here on.
        TerminalRun run;
        run.directory = dir.path();
        run.args = {"--midi=" + instrument.path(), "restore", "changed.syx"};
        Terminal terminal(run);
        ASSERT_TRUE(terminal.wait_for_text("Overwrite them? (y/N)")) << terminal.screen();
        terminal.send("y");
        ASSERT_TRUE(terminal.wait_for_text("in the bank first? (Y/N)")) << terminal.screen();
        terminal.send("n");
        auto status = terminal.wait_for_exit(std::chrono::seconds(60));
        ASSERT_TRUE(status && status->code == 0) << terminal.screen();
        EXPECT_THAT(terminal.screen(), HasSubstr("Restored " + std::string(c.restored) + " of the " + c.name));

        ASSERT_EQ(shell(instrument, {"backup", "again.syx"}), 0) << shell_run_errors();
        EXPECT_EQ(file_bytes("again.syx"), changed) << "every memory as the image holds it";
        EXPECT_THAT(instrument.stop(), HasSubstr(std::to_string(2 * c.memories) + " downloads, " + std::to_string(c.memories) + " uploads"));

        // Another model's collection: refused, naming both, and nothing reaches that instrument.
        const std::filesystem::path other_dir = dir.path() / "other";
        std::filesystem::create_directory(other_dir);
        std::filesystem::copy_file("changed.syx", other_dir / "changed.syx");
        std::filesystem::current_path(other_dir);
        SimulatedInstrument other(other_dir, {std::string("--model=") + c.other});
        EXPECT_EQ(shell(other, {std::string("--instrument=") + c.other, "restore", "--yes", "changed.syx"}), 1);
        // Broken between words where the models' names put the 80th column.
        EXPECT_THAT(czlib::testing::joined_lines(shell_run_errors()),
                    HasSubstr(std::string("czlib restore: changed.syx ") + c.says + "; nothing was sent"));
        EXPECT_THAT(other.stop(), HasSubstr("0 downloads, 0 uploads"));
        std::filesystem::current_path(dir.path());
    }
}

}  // namespace
}  // namespace czlib::e2e
