// The verbs that need no instrument, run by a shell in a terminal after a
// pull from the simulated CZ-1: names, show and diff print what choice 3 and
// the name table hold, export writes the CZ-101 form to standard output and
// import reads it back from standard input, and a command line czlib cannot
// take ends with the short forms and exit status 2.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>
#include <csignal>

#include "core/cz_models.h"
#include "params/cz101_tone.h"
#include "core/tone.h"
#include "e2e/shell_run.h"
#include "e2e/simulated_instrument.h"
#include "e2e/terminal.h"
#include "sim/sim_cz1.h"
#include "support/temp_dir.h"

namespace czlib::e2e {
namespace {

using czlib::testing::file_bytes;

std::vector<std::string> lines_of(const std::string& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string contents_of(const char* file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Output that cannot be written ends the verb as a failure, said with the
// reason; standard input is named as such.
// A verb with no terminal to watch for signals, ended by one, says so on
// standard error with what it changed, and ends as the signal ends it.
TEST(DiskVerbsEndToEnd, AVerbEndedByASignalSaysSoAndWhatItChanged) {
    for (int number : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(number);
        testing::TempDir directory;
        ASSERT_EQ(::mkfifo("in.syx", 0600), 0);
        ShellRun run({"import", "in.syx"});
        // Open once czlib has opened it: czlib is then reading what never comes.
        const int writer = ::open("in.syx", O_WRONLY);
        ASSERT_GE(writer, 0);
        run.signal(number);
        EXPECT_EQ(run.wait(std::chrono::seconds(10)), 128 + number);
        ::close(writer);
        EXPECT_EQ(shell_run_errors(), "czlib import: interrupted; nothing was changed\n");
    }
}

TEST(DiskVerbsEndToEnd, AWriteToAFullDiskFailsAndStandardInputIsNamed) {
    czlib::testing::TempDir dir;
    {
        std::ofstream bank("CZPATCH.DAT", std::ios::binary);
        for (int i = 0; i < 3; ++i) {
            const Tone tone = SimCz1::generated_tone(i);
            bank.write(reinterpret_cast<const char*>(tone.data()), static_cast<std::streamsize>(tone.size()));
        }
    }
    for (const std::vector<std::string>& verb : {std::vector<std::string>{"list"}, {"show", "1"}, {"diff", "1", "2"}}) {
        ShellRun run(verb, "/dev/full");
        EXPECT_EQ(run.wait(std::chrono::seconds(10)), verb[0] == "diff" ? 2 : 1) << verb[0];
        EXPECT_EQ(contents_of("czlib.err").rfind("czlib " + verb[0] + ": cannot write standard output", 0), 0u)
            << contents_of("czlib.err");
    }
    ShellRun import({"import", "-"});  // standard input: /dev/null
    EXPECT_EQ(import.wait(std::chrono::seconds(10)), 1);
    EXPECT_EQ(contents_of("czlib.err"), "czlib import: standard input: no tone (empty); skipped\n"
                                        "czlib import: no tone found in standard input; nothing was changed\n");
}

TEST(DiskVerbsEndToEnd, NamesShowDiffAndTheCz101FormThroughPipes) {
    czlib::testing::TempDir dir;
    SimulatedInstrument cz1(dir.path(), {});
    ASSERT_FALSE(cz1.path().empty());
    ShellRun pull({"-m", cz1.path(), "pull"});
    ASSERT_EQ(pull.wait(std::chrono::seconds(60)), 0);

    const std::string czlib = CZLIB_BINARY;
    const std::string script = czlib + " names > names.txt; " + czlib + " show 3 > show.txt; " + czlib +
                               " diff 1 2 > diff.txt; " + czlib + " export --model cz101 - 1-16 2>/dev/null | " + czlib +
                               " import --keep - > import.txt; " + czlib + " --frobnicate 2> usage.txt; echo $? >> usage.txt";
    TerminalRun run;
    run.directory = dir.path();
    run.args = {"-c", script};
    run.program = "/bin/sh";
    Terminal shell(run);
    auto status = shell.wait_for_exit(30s);
    ASSERT_TRUE(status && status->code == 0) << shell.screen();

    auto name_of = [](int location) { return printable_name(SimCz1::generated_tone(location)); };
    const std::vector<std::string> names = lines_of("names.txt");
    ASSERT_EQ(names.size(), 64u);
    EXPECT_EQ(names[0], "A1   1  " + name_of(0));
    EXPECT_EQ(names[8], "B1   9  " + name_of(8));
    EXPECT_EQ(names[63], "H8  64  " + name_of(63));

    const std::vector<std::string> shown = lines_of("show.txt");
    ASSERT_GE(shown.size(), 21u);
    EXPECT_EQ(shown[0], "Tone Name: " + printable_name(SimCz1::generated_tone(2)));
    EXPECT_EQ(shown[2].substr(0, 13), "Line Select: ");

    const std::vector<std::string> diff = lines_of("diff.txt");
    ASSERT_GE(diff.size(), 3u);
    EXPECT_EQ(diff[0].substr(0, 9), "Record 1 ");
    EXPECT_TRUE(std::any_of(diff.begin(), diff.end(), [](const std::string& row) { return row.starts_with("  name            "); }));

    // The CZ-101 form of records 1-16 came back from standard input as records 65-80, named after it.
    const std::vector<std::uint8_t> bank = file_bytes("CZPATCH.DAT");
    ASSERT_EQ(bank.size(), 80 * tone_size) << lines_of("import.txt").back();
    for (int i = 0; i < 16; ++i) {
        const cz::Cz101Tone sent = cz::cz101_from_tone(SimCz1::generated_tone(i));
        const auto record = bank.begin() + static_cast<long>((64 + i) * tone_size);
        EXPECT_TRUE(std::equal(sent.begin(), sent.end(), record)) << "record " << 65 + i;
        char name[17];
        std::snprintf(name, sizeof name, "STDIN %02d        ", i + 1);
        EXPECT_EQ(std::string(record + name_offset, record + tone_size), name);
    }

    const std::vector<std::string> usage = lines_of("usage.txt");
    ASSERT_EQ(usage.size(), 5u);
    EXPECT_EQ(usage[0], "czlib: unknown option '--frobnicate'");
    EXPECT_EQ(usage[3], "Try 'czlib --help' for more information.");
    EXPECT_EQ(usage[4], "2");
}

}  // namespace
}  // namespace czlib::e2e
