// czlib in a terminal window of 80 x 24, the size most open with: the menu
// asks it to grow to 25 rows but waits for nothing, and in 24 rows shows
// every screen with one blank row left out; a smaller window is told how to
// resize, in lines that fit it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "analysis/tone_records.h"
#include "e2e/terminal.h"
#include "support/temp_dir.h"

namespace czlib::e2e {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

TerminalRun menu_in(const czlib::testing::TempDir& dir, int columns, int rows, bool grows) {
    TerminalRun run;
    run.directory = dir.path();
    run.args = {"--midi=sim"};
    run.columns = columns;
    run.rows = rows;
    run.grows_when_asked = grows;
    return run;
}

// The rows that hold text, in order: what a person reads.
std::vector<std::string> written_rows(const Terminal& terminal, int rows) {
    std::vector<std::string> written;
    for (int row = 1; row <= rows; ++row)
        if (!terminal.row(row).empty()) written.push_back(terminal.row(row));
    return written;
}

// Reads the output until the screen stays the same for a while.
void settle_fully(Terminal& terminal) {
    std::string before;
    do {
        before = terminal.screen();
        terminal.settle(300ms);
    } while (terminal.screen() != before);
}

TEST(SmallTerminal, TheMenuAsksForTwentyFiveRowsAndRunsOnceItHasThem) {
    czlib::testing::TempDir dir;
    Terminal terminal(menu_in(dir, 80, 24, true));
    ASSERT_TRUE(terminal.wait_for_row(18, "Choice:")) << terminal.screen();
    EXPECT_THAT(terminal.size_requests(), ElementsAre(Pair(25, 80)));
    EXPECT_EQ(terminal.row(7), "1. Get a Patch from the CZ-1.");
    terminal.send("q");
    auto status = terminal.wait_for_exit();
    EXPECT_TRUE(status && status->code == 0) << terminal.screen();
}

// A patch bank of two records, the second one with an analysis that fills the screen.
void store_two_records(const czlib::testing::TempDir& dir) {
    std::ofstream out(dir.path() / "CZPATCH.DAT", std::ios::binary);
    for (const Tone& tone : {czlib::testing::make_tone("Brass Ensemble 1", {}), czlib::testing::tone_running_past_column_80()})
        out.write(reinterpret_cast<const char*>(tone.data()), tone.size());
    ASSERT_TRUE(out.good());
}

// Each screen of the menu, reached by the same keys in a window of 25 rows
// and one of 24 that ignores the request to grow, shows the same lines in
// the same order, the cursor in the same column.
TEST(SmallTerminal, InTwentyFourRowsEveryMenuScreenKeepsAllItsLines) {
    struct Walk {
        const char* keys;
        bool bank;
    };
    const Walk walks[] = {{"", false},     {"9", false},      {"1", false},    {"2", true},    {"3", false},
                          {"3d2\r", true}, {"4", true},       {"4" "1\r", true}, {"5", false},   {"6", false},
                          {"6" "1\r", false}, {"7", false},  {"8", false},    {"x", false},   {"21\r", true}};
    for (const Walk& walk : walks) {
        SCOPED_TRACE(std::string("keys '") + walk.keys + "'");
        czlib::testing::TempDir full_dir, short_dir;
        if (walk.bank) {
            store_two_records(full_dir);
            store_two_records(short_dir);
        }
        Terminal full(menu_in(full_dir, 80, 25, false));
        Terminal one_short(menu_in(short_dir, 80, 24, false));
        ASSERT_TRUE(full.wait_for_row(18, "Choice:")) << full.screen();
        ASSERT_TRUE(one_short.wait_for_row(18, "Choice:")) << one_short.screen();
        full.send(walk.keys);
        one_short.send(walk.keys);
        settle_fully(full);
        settle_fully(one_short);
        EXPECT_EQ(written_rows(one_short, 24), written_rows(full, 25)) << full.screen() << one_short.screen();
        EXPECT_EQ(one_short.cursor().column, full.cursor().column);
        EXPECT_FALSE(one_short.wait_for_exit(0ms).has_value()) << "ended";
    }
}

// Below 80 x 24 the run ends with a notice broken between words for the
// window, saying how to make it larger.
TEST(SmallTerminal, AWindowBelowEightyByTwentyFourIsToldHowToResizeInLinesThatFit) {
    const std::pair<int, int> sizes[] = {{60, 24}, {80, 23}, {79, 30}};
    for (const auto& [columns, rows] : sizes) {
        SCOPED_TRACE(std::to_string(columns) + " x " + std::to_string(rows));
        czlib::testing::TempDir dir;
        Terminal terminal(menu_in(dir, columns, rows, false));
        auto status = terminal.wait_for_exit();
        ASSERT_TRUE(status && status->code == 1) << terminal.screen();
        std::string joined;
        for (const std::string& row : written_rows(terminal, rows)) joined += (joined.empty() ? "" : " ") + row;
        EXPECT_EQ(joined, "czlib: the terminal has " + std::to_string(columns) + " columns and " + std::to_string(rows) +
                              " rows; czlib needs at least 80 x 24: make the window larger (drag its edge, or run "
                              "'resize -s 24 80' in an xterm) and start again")
            << terminal.screen();
    }
}

}  // namespace
}  // namespace czlib::e2e
