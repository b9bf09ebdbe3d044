// The names of the instrument's memory in a real terminal: czlib started with
// /load reads them over a device path from the simulated CZ-1 behind a pty,
// and choice 1 lists them.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "e2e/simulated_instrument.h"
#include "e2e/terminal.h"
#include "core/tone.h"
#include "sim/sim_cz1.h"
#include "support/temp_dir.h"

namespace czlib::e2e {
namespace {

namespace fs = std::filesystem;

std::string generated_name(int location) {
    Tone tone = SimCz1::generated_tone(location);
    auto name = tone_name(tone);
    return std::string(name.begin(), name.end());
}

// The row of the list screen that holds cells `first`, +22 and +44 (0-based).
std::string list_row(int first) {
    std::string row;
    for (int cell = first; cell < memory_locations; cell += 22) {
        row.resize(static_cast<std::size_t>(26 * (cell / 22)), ' ');
        row += (cell < 9 ? "#0" : "#") + std::to_string(cell + 1) + ": " + generated_name(cell);
    }
    return row;
}

// The instrument's options: as fast as the pty goes, and at the MIDI wire
// rate with active sensing among its bytes, as a real one sends them.
struct Wire {
    const char* name;
    std::vector<std::string> options;
};

class NamesEndToEnd : public ::testing::TestWithParam<Wire> {
protected:
    testing::TempDir directory_;
};

INSTANTIATE_TEST_SUITE_P(Wires, NamesEndToEnd,
                         ::testing::Values(Wire{"fast", {}}, Wire{"paced_with_sensing", {"--paced", "--sensing=20ms"}}),
                         [](const ::testing::TestParamInfo<Wire>& info) { return std::string(info.param.name); });

TEST_P(NamesEndToEnd, LoadScansTheInstrumentAndChoiceOneListsItsNames) {
    SimulatedInstrument cz1(directory_.path(), GetParam().options);
    ASSERT_FALSE(cz1.path().empty()) << cz1.stop();

    TerminalRun run;
    run.directory = directory_.path();
    run.args = {"--midi=" + cz1.path(), "/load"};
    Terminal terminal(run);
    ASSERT_TRUE(terminal.wait_for_row(18, "Choice:", 20s)) << terminal.screen();

    // The scan has rewritten the names file with the 64 names.
    std::ifstream in(directory_.path() / "CZPATCH.NAM", std::ios::binary);
    std::string stored{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(stored.size(), 1024u);
    for (int location = 0; location < memory_locations; ++location)
        EXPECT_EQ(stored.substr(static_cast<std::size_t>(16 * location), 16), generated_name(location));

    terminal.send("1");
    ASSERT_TRUE(terminal.wait_for_text("What CZ patch do you want to store to disk (1-64) or (0) to quit :"))
        << terminal.screen();
    EXPECT_EQ(terminal.row(1), "Patches in the memory of the CZ-1:");
    for (int row = 2; row <= 23; ++row) EXPECT_EQ(terminal.row(row), list_row(row - 2)) << "row " << row;

    terminal.send("0\r");
    ASSERT_TRUE(terminal.wait_for_row(18, "Choice:")) << terminal.screen();
    terminal.send("q");
    auto status = terminal.wait_for_exit();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, 0);
    EXPECT_NE(cz1.stop().find("64 downloads, 0 uploads"), std::string::npos);
}

}  // namespace
}  // namespace czlib::e2e
