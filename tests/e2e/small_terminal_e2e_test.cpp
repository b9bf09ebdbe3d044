// czlib in a terminal window of 80 x 24, the size most open with: the menu
// asks it to grow to 25 rows but waits for nothing, and in 24 rows shows
// every screen with one blank row left out; a smaller window is told how to
// resize, in lines that fit it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "analysis/tone_records.h"
#include "e2e/terminal.h"
#include "store/library.h"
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

// Every line a dialogue writes in the prompt area (questions, refusals,
// notices, the silence checklist) is on the screen in a window of 24 rows
// as in one of 25, over the lists of 64 names too, which fill rows 1-23.
TEST(SmallTerminal, InTwentyFourRowsEveryLineADialogueWritesShows) {
    struct Dialogue {
        const char* what;
        std::vector<std::string> args;  // after --midi=sim
        int records;                    // in the bank, the second a tone named past column 80
        bool library;                   // library 1 holds record 1 in memory 1
        const char* keys;
        std::vector<std::string> lines;  // the last one comes last
    };
    const Dialogue dialogues[] = {
        {"a record out of range", {}, 1, false, "2" "99\r", {"Choose a CZ patch to use (1-1)", "Type a number from 0 to 1 ('99' is not one)."}},
        {"a memory out of range", {}, 0, false, "1" "99\r", {"or (0) to quit :", "The memory must be a whole number from 1 to 64 or A1 to H8, not '99'."}},
        {"a memory to send to out of range", {}, 1, false, "2" "1\r" "99\r",
         {"(1-64) or (0) to quit :", "The memory must be a whole number from 1 to 64 or A1 to H8, not '99'."}},
        {"the analysis question", {}, 0, false, "3", {"Do you want to show a (D)isk patch, a patch from (C)Z memory, or (Q)uit :"}},
        {"a memory to show out of range", {}, 0, false, "3" "c" "99\r",
         {"What CZ patch do you want to show", "The memory must be a whole number from 1 to 64 or A1 to H8, not '99'."}},
        {"the names' legend of a CZ-101", {"--instrument=cz101", "--midi=sim:model=cz101"}, 0, false, "8",
         {"kept: the name CZPATCH.NAM held; bank: a record of the same bytes; made: no name", "Press any key to go on."}},
        {"the delete question", {}, 2, true, "4" "1\r", {"Record 1 is in library 1", "Delete it (Y/N)?"}},
        {"a preset to write", {"--instrument=cz101", "--midi=sim:model=cz101"}, 1, false, "2" "1\r" "P3\r",
         {"or (0) to quit :", "Preset P3 of the CZ-101 is only read from"}},
        {"the silence checklist", {"--midi=sim:disabled"}, 0, false, "1" "5\r",
         {"No answer from the CZ-1 yet.", "SYSTEM EXCLUSIVE TONE DATA = ENA", "A key stops the wait."}},
        {"a transfer cut", {"--midi=sim:disabled"}, 0, false, "1" "5\r" "x",
         {"Transfer cancelled by a key press.", "Press any key to go on."}},
        {"a channel out of range", {}, 0, false, "9" "99\r", {"(1-16) :", "Type a number from 1 to 16 ('99' is not one)."}},
        {"a library out of range", {}, 0, false, "6" "99\r", {"Choose a library to use (1-64)", "Type a number from 0 to 64 ('99' is not one)."}},
        {"a record the bank does not hold", {}, 2, false, "6" "1\r" "1\r" "500\r",
         {"What patch number do you want to change it to :", "Type a number from 0 to 2 ('500' is not one)."}},
        {"a bank the bank does not hold", {}, 2, false, "7" "20\r",
         {"What disk bank do you want to use", "Type a number from 0 to 1 ('20' is not one)."}},
        {"the analysis screen", {}, 2, false, "3" "d" "1\r", {"Tone Name: Brass Ensemble 1", "Press any key to go on."}},
        {"a bank out of range", {}, 2, false, "4" "0\r" "99\r",
         {"Choose which disk bank to look at (1-32)", "Type a number from 0 to 32 ('99' is not one)."}},
    };
    for (const Dialogue& dialogue : dialogues) {
        for (const int rows : {25, 24}) {
            SCOPED_TRACE(std::string(dialogue.what) + " at 80 x " + std::to_string(rows));
            czlib::testing::TempDir dir;
            if (dialogue.records > 0) {
                store_two_records(dir);
                if (dialogue.records == 1) std::filesystem::resize_file(dir.path() / "CZPATCH.DAT", tone_size);
            }
            if (dialogue.library) {
                std::ofstream library(dir.path() / "CZPATCH.LIB", std::ios::binary);
                const char first_entry[2] = {1, 0};
                library.write(first_entry, 2);
                library << std::string(library_size - 2, '\0');
            }
            TerminalRun run = menu_in(dir, 80, rows, false);
            run.args.insert(run.args.end(), dialogue.args.begin(), dialogue.args.end());
            Terminal terminal(run);
            ASSERT_TRUE(terminal.wait_for_row(18, "Choice:")) << terminal.screen();
            terminal.send(dialogue.keys);
            terminal.wait_for_text(dialogue.lines.back(), 6s);
            settle_fully(terminal);
            for (const std::string& line : dialogue.lines)
                EXPECT_NE(terminal.screen().find(line), std::string::npos) << line << "\n" << terminal.screen();
        }
    }
}

// `/load` on a channel the instrument does not listen on, the wait cut by a
// key: the notice says in whole sentences where the scan stopped and that no
// name changed, every line of it at 80 x 24.
TEST(SmallTerminal, ANameScanCutAtStartUpSaysWhatItDidInWholeSentences) {
    czlib::testing::TempDir dir;
    TerminalRun run = menu_in(dir, 80, 24, false);
    run.args = {"--midi=sim:channel=2", "/load"};
    Terminal terminal(run);
    ASSERT_TRUE(terminal.wait_for_text("A key stops the wait.", 6s)) << terminal.screen();
    terminal.send("x");
    ASSERT_TRUE(terminal.wait_for_text("Press any key to go on.")) << terminal.screen();
    std::string notice;
    for (const std::string& row : written_rows(terminal, 24)) notice += row + " ";
    EXPECT_NE(notice.find("The name scan stopped at memory 1: a key was pressed. No name was read: the names and "
                          "CZPATCH.NAM are as they were."),
              std::string::npos)
        << terminal.screen();
    EXPECT_EQ(notice.find("changed. at"), std::string::npos) << terminal.screen();
    terminal.send(" ");
    ASSERT_TRUE(terminal.wait_for_text("Choice:")) << terminal.screen();
    terminal.send("q");
    EXPECT_TRUE(terminal.wait_for_exit());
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
