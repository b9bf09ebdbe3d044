// What czlib writes has to reach standard output and standard error: into a
// full disk it says so where it still can and exits 1, its own texts (--help,
// --version, --list-midi, help VERB) as much as a verb's; a pipe closed by its
// reader (czlib list | head -1) ends czlib quietly, by SIGPIPE, as it ends
// other tools, even when czlib was started with SIGPIPE ignored.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/tone.h"
#include "e2e/shell_run.h"
#include "sim/sim_cz1.h"
#include "support/temp_dir.h"

namespace czlib::e2e {
namespace {

std::string contents_of(const char* file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// `script` run by /bin/sh with czlib as "$CZLIB".
void run_script(const std::string& script) {
    const std::string command = "CZLIB='" + std::string(CZLIB_BINARY) + "'; " + script;
    ASSERT_EQ(std::system(command.c_str()), 0) << script;
}

TEST(StandardStreamsEndToEnd, ItsOwnTextsIntoAFullDiskFailAndSaySo) {
    czlib::testing::TempDir dir;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"--version"}, {"help"}, {"help", "diff"}, {"--list-midi"}}) {
        SCOPED_TRACE(args.back());
        ShellRun run(args, "/dev/full");
        EXPECT_EQ(run.wait(std::chrono::seconds(10)), 1);
        EXPECT_EQ(shell_run_errors(), "czlib: cannot write standard output: No space left on device\n");
    }
}

// A message that cannot be written to standard error still ends in exit status 1.
TEST(StandardStreamsEndToEnd, AFailureItCannotSayOnAFullDiskStillFails) {
    czlib::testing::TempDir dir;
    run_script("\"$CZLIB\" --frobnicate 2>/dev/full; echo $? > usage.txt; \"$CZLIB\" list bank:9 2>/dev/full; echo $? > list.txt; "
               "\"$CZLIB\" --version >/dev/full 2>/dev/full; echo $? > version.txt");
    EXPECT_EQ(contents_of("usage.txt"), "1\n");
    EXPECT_EQ(contents_of("list.txt"), "1\n");
    EXPECT_EQ(contents_of("version.txt"), "1\n");
}

TEST(StandardStreamsEndToEnd, APipeClosedByItsReaderEndsCzlibQuietly) {
    czlib::testing::TempDir dir;
    {
        // More than a pipe holds: czlib is still writing when head has gone.
        std::ofstream bank("CZPATCH.DAT", std::ios::binary);
        const Tone tone = SimCz1::generated_tone(0);
        for (int i = 0; i < 20000; ++i) bank.write(reinterpret_cast<const char*>(tone.data()), static_cast<std::streamsize>(tone.size()));
    }
    for (const std::string& start : {std::string(""), std::string("trap '' PIPE; ")}) {
        SCOPED_TRACE(start);
        run_script(start + "{ \"$CZLIB\" list 2>err.txt; echo $? > status.txt; } | head -1 > first.txt");
        EXPECT_EQ(contents_of("first.txt"), "    1  " + printable_name(SimCz1::generated_tone(0)) + "\n");
        EXPECT_EQ(contents_of("err.txt"), "");
        EXPECT_EQ(contents_of("status.txt"), "141\n") << "ended by SIGPIPE, as the shell says it";
    }
}

}  // namespace
}  // namespace czlib::e2e
