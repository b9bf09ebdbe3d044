// The model of a collection, chosen once with --instrument and kept in
// CZMODEL.DAT: later runs, verbs and the menu, talk to it without being told
// again, and a change of model clears the names of another only after a yes.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/shell_run.h"
#include "e2e/terminal.h"
#include "core/tone.h"
#include "support/temp_dir.h"

namespace czlib::e2e {
namespace {

using czlib::testing::file_bytes;
using czlib::testing::put_file;
using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

Bytes named_table() {
    Bytes names(1024, ' ');
    const std::string name = "WARM BRASS";
    std::copy(name.begin(), name.end(), names.begin());
    return names;
}

TerminalRun run_in(const std::filesystem::path& directory, std::vector<std::string> args) {
    TerminalRun run;
    run.directory = directory;
    run.args = std::move(args);
    return run;
}

// A CZ-101 answers only its own form: the CZ-1's request gets no answer.
// Told once, the collection keeps talking to it in its form.
TEST(CollectionModelEndToEnd, AVerbTalksToTheModelGivenOnceInLaterRunsWithoutIt) {
    {
        czlib::testing::TempDir untold;
        ShellRun get({"--midi=sim:model=cz101", "--timeout=1", "get", "1"});
        EXPECT_EQ(get.wait(std::chrono::seconds(20)), 1);
        EXPECT_NE(shell_run_errors().find("No answer"), std::string::npos) << shell_run_errors();
        EXPECT_FALSE(std::filesystem::exists("CZPATCH.DAT"));
    }
    czlib::testing::TempDir dir;
    put_file("CZMIDICH.DAT", {0x00});
    ShellRun first({"--midi=sim:model=cz101", "--instrument=cz101", "--timeout=2", "get", "1"});
    ASSERT_EQ(first.wait(std::chrono::seconds(20)), 0) << shell_run_errors();
    EXPECT_EQ(file_bytes("CZMODEL.DAT"), bytes_of("cz101\n"));

    ShellRun again({"--midi=sim:model=cz101", "--timeout=2", "get", "1"});
    ASSERT_EQ(again.wait(std::chrono::seconds(20)), 0) << shell_run_errors();
    EXPECT_EQ(file_bytes("CZPATCH.DAT").size(), 2 * tone_size) << "both downloads stored";
    EXPECT_EQ(file_bytes("CZMODEL.DAT"), bytes_of("cz101\n"));
    EXPECT_EQ(file_bytes("CZMIDICH.DAT"), Bytes{0x00}) << "the channel file keeps its byte";
}

TEST(CollectionModelEndToEnd, TheMenuNamesTheModelKeptForTheCollection) {
    czlib::testing::TempDir dir;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--midi=sim:model=cz5000", "--instrument=cz5000"}, {"--midi=sim:model=cz5000"}}) {
        Terminal terminal(run_in(dir.path(), args));
        ASSERT_TRUE(terminal.wait_for_row(18, "Choice:")) << terminal.screen();
        EXPECT_TRUE(terminal.row(1).starts_with("czlib " CZLIB_VERSION " - tone librarian for the Casio CZ-5000"))
            << terminal.screen();
        EXPECT_NE(terminal.screen().find("\n1. Get a Patch from the CZ-5000.\n"), std::string::npos) << terminal.screen();
        EXPECT_NE(terminal.screen().find("a simulated CZ-5000"), std::string::npos) << terminal.screen();
        terminal.send("q");
        auto status = terminal.wait_for_exit();
        ASSERT_TRUE(status && status->code == 0) << terminal.screen();
        EXPECT_EQ(file_bytes("CZMODEL.DAT"), bytes_of("cz5000\n"));
    }
}

// The menu asks before it starts: N keeps every file and ends the run, Y
// clears the names and opens the menu for the new model.
TEST(CollectionModelEndToEnd, TheMenuAsksBeforeAChangeOfModelClearsTheNames) {
    czlib::testing::TempDir dir;
    put_file("CZPATCH.NAM", named_table());
    {
        Terminal terminal(run_in(dir.path(), {"--midi=sim:model=cz101", "--instrument=cz101"}));
        ASSERT_TRUE(terminal.wait_for_text("Clear them and choose the CZ-101? (Y/N)")) << terminal.screen();
        EXPECT_EQ(terminal.row(1), "CZPATCH.NAM holds names from the CZ-1; choosing the CZ-101 for this collection");
        terminal.send("n");
        auto status = terminal.wait_for_exit();
        ASSERT_TRUE(status) << terminal.screen();
        EXPECT_EQ(status->code, 1);
        EXPECT_NE(terminal.screen().find("czlib: the collection keeps the CZ-1 and its names in CZPATCH.NAM; nothing was"),
                  std::string::npos)
            << terminal.screen();
        EXPECT_EQ(file_bytes("CZPATCH.NAM"), named_table());
        EXPECT_FALSE(std::filesystem::exists("CZMODEL.DAT"));
    }
    Terminal terminal(run_in(dir.path(), {"--midi=sim:model=cz101", "--instrument=cz101"}));
    ASSERT_TRUE(terminal.wait_for_text("Clear them and choose the CZ-101? (Y/N)")) << terminal.screen();
    terminal.send("y");
    ASSERT_TRUE(terminal.wait_for_row(18, "Choice:")) << terminal.screen();
    EXPECT_NE(terminal.screen().find("\n2. Send a Patch to the CZ-101.\n"), std::string::npos) << terminal.screen();
    terminal.send("q");
    ASSERT_TRUE(terminal.wait_for_exit());
    EXPECT_EQ(file_bytes("CZPATCH.NAM"), Bytes(1024, ' '));
    EXPECT_EQ(file_bytes("CZMODEL.DAT"), bytes_of("cz101\n"));
}

// A verb on a terminal asks there; from a script it refuses and says how to confirm.
TEST(CollectionModelEndToEnd, AVerbAsksOnATerminalAndRefusesWithoutOne) {
    czlib::testing::TempDir dir;
    put_file("CZPATCH.NAM", named_table());
    ShellRun script({"--instrument=cz230s", "list"});
    EXPECT_EQ(script.wait(std::chrono::seconds(10)), 1);
    EXPECT_NE(shell_run_errors().find("give --clear-names with --instrument=cz230s to clear them unasked\n"), std::string::npos) << shell_run_errors();
    EXPECT_EQ(file_bytes("CZPATCH.NAM"), named_table());

    Terminal terminal(run_in(dir.path(), {"--instrument=cz230s", "list"}));
    ASSERT_TRUE(terminal.wait_for_text("Clear them and choose the CZ-230S? (y/N)")) << terminal.screen();
    terminal.send("y");
    auto status = terminal.wait_for_exit();
    ASSERT_TRUE(status && status->code == 0) << terminal.screen();
    EXPECT_NE(terminal.screen().find("(y/N) y"), std::string::npos) << terminal.screen();
    EXPECT_EQ(file_bytes("CZPATCH.NAM"), Bytes(1024, ' '));
    EXPECT_EQ(file_bytes("CZMODEL.DAT"), bytes_of("cz230s\n"));
}

}  // namespace
}  // namespace czlib::e2e
