// czlib's reports as a script and as a person read them: into a file every
// row is one whole line; on a terminal the same rows are broken to fit.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/tone.h"
#include "core/wire.h"
#include "e2e/shell_run.h"
#include "e2e/terminal.h"
#include "sim/sim_cz1.h"
#include "support/temp_dir.h"

namespace czlib::e2e {
namespace {

using czlib::testing::put_file;

std::string contents_of(const char* file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// czlib run by a script with standard output into out.txt, made anew.
int run_into_file(std::vector<std::string> args) {
    std::ofstream("out.txt", std::ios::trunc).close();
    ShellRun run(std::move(args), "out.txt");
    return run.wait(std::chrono::seconds(10));
}

const std::string long_file = std::string(70, 'f') + ".syx";

void put_long_named_file() {
    std::vector<std::uint8_t> file;
    cz::append_tone_message(file, SimCz1::generated_tone(4), 0, 0);
    put_file(long_file, file);
}

TEST(ReportLinesEndToEnd, IntoAFileEachRowIsOneWholeLine) {
    czlib::testing::TempDir dir;
    put_long_named_file();
    ASSERT_EQ(run_into_file({"import", long_file}), 0) << shell_run_errors();
    ASSERT_EQ(run_into_file({"import", long_file}), 0) << shell_run_errors();
    const std::string name = printable_name(SimCz1::generated_tone(4));
    EXPECT_EQ(contents_of("out.txt"), "    =  " + name + std::string(18 - name.size(), ' ') + "from " + long_file +
                                          ", already record 1\nNo tone added to CZPATCH.DAT; 1 was already there, as "
                                          "record 1 (--keep-duplicates adds it anyway).\n");

    // 24 records of the same tone: a group longer than a terminal's row.
    std::vector<std::string> again{"import", "--keep-duplicates"};
    again.insert(again.end(), 23, long_file);
    ASSERT_EQ(run_into_file(again), 0) << shell_run_errors();
    ASSERT_EQ(run_into_file({"duplicates"}), 0) << shell_run_errors();
    std::string group = "same bytes  " + name + std::string(18 - name.size(), ' ') + "1";
    for (int n = 2; n <= 24; ++n) group += ", " + std::to_string(n);
    EXPECT_EQ(contents_of("out.txt").substr(0, contents_of("out.txt").find('\n')), group);
}

TEST(ReportLinesEndToEnd, OnATerminalTheSameRowIsBrokenToFit) {
    czlib::testing::TempDir dir;
    put_long_named_file();
    ASSERT_EQ(run_into_file({"import", long_file}), 0) << shell_run_errors();
    TerminalRun run;
    run.directory = dir.path();
    run.args = {"import", long_file};
    Terminal terminal(run);
    const auto status = terminal.wait_for_exit(std::chrono::seconds(10));
    ASSERT_TRUE(status && status->code == 0) << terminal.screen();
    const std::string name = printable_name(SimCz1::generated_tone(4));
    EXPECT_EQ(terminal.row(1), "    =  " + name + std::string(18 - name.size(), ' ') + "from") << terminal.screen();
    EXPECT_EQ(terminal.row(2), long_file + ",") << terminal.screen();
    EXPECT_EQ(terminal.row(3), "already record 1") << terminal.screen();
}

}  // namespace
}  // namespace czlib::e2e
