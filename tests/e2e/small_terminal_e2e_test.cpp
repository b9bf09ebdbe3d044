// czlib in a terminal window of 80 x 24, the size most open with: the menu
// asks it to grow to 25 rows and says how to resize when it does not; the
// views that leave row 25 alone run as they are.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <utility>

#include "e2e/terminal.h"
#include "support/temp_dir.h"

namespace czlib::e2e {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

TerminalRun menu_in_80_by_24(const czlib::testing::TempDir& dir, bool grows) {
    TerminalRun run;
    run.directory = dir.path();
    run.args = {"--midi=sim"};
    run.rows = 24;
    run.grows_when_asked = grows;
    return run;
}

TEST(SmallTerminal, TheMenuAsksForTwentyFiveRowsAndRunsOnceItHasThem) {
    czlib::testing::TempDir dir;
    Terminal terminal(menu_in_80_by_24(dir, true));
    ASSERT_TRUE(terminal.wait_for_row(18, "Choice:")) << terminal.screen();
    EXPECT_THAT(terminal.size_requests(), ElementsAre(Pair(25, 80)));
    EXPECT_EQ(terminal.row(7), "1. Get a Patch from the CZ-1.");
    terminal.send("q");
    auto status = terminal.wait_for_exit();
    EXPECT_TRUE(status && status->code == 0) << terminal.screen();
}

TEST(SmallTerminal, ATerminalThatDoesNotGrowIsToldHowToResize) {
    czlib::testing::TempDir dir;
    Terminal terminal(menu_in_80_by_24(dir, false));
    auto status = terminal.wait_for_exit();
    ASSERT_TRUE(status && status->code == 1) << terminal.screen();
    EXPECT_THAT(terminal.size_requests(), ElementsAre(Pair(25, 80)));
    EXPECT_NE(terminal.screen().find("80 columns and 24 rows; czlib needs at least 80 x 25"), std::string::npos)
        << terminal.screen();
    EXPECT_NE(terminal.screen().find("(drag its edge, or run 'resize -s 25 80' in an xterm)"), std::string::npos) << terminal.screen();
}

}  // namespace
}  // namespace czlib::e2e
