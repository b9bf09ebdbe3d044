// czlib browse in a real terminal of 80 x 24 against the simulated CZ-1
// behind a pty: what a person sees, and which tones reach the instrument as
// the cursor moves and rests.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "e2e/shell_run.h"
#include "e2e/simulated_instrument.h"
#include "e2e/terminal.h"
#include "sim/sim_cz1.h"
#include "store/patch_files.h"
#include "support/temp_dir.h"

namespace czlib::e2e {
namespace {

using ::testing::HasSubstr;

// The escape sequence a terminal sends for the cursor-down key.
constexpr char down[] = "\033[B";

// Runs browse on a bank of 70 numbered tones against a simulated instrument. The directory is
// declared before the instrument because members are built in that order and the instrument needs
// its path.
struct BrowseEndToEnd : ::testing::Test {
    void SetUp() override { czlib::testing::put_file("CZPATCH.DAT", czlib::testing::bank_file_bytes(70)); }

    std::unique_ptr<Terminal> start(std::vector<std::string> args, int columns = 80, int rows = 24) {
        TerminalRun run;
        run.directory = dir.path();
        run.args = {"--midi=" + cz1.path(), "browse"};
        // The caller's arguments follow the verb, so start({"bank:2"}) runs "browse bank:2".
        run.args.insert(run.args.end(), args.begin(), args.end());
        run.columns = columns;
        run.rows = rows;
        return std::make_unique<Terminal>(run);
    }

    czlib::testing::TempDir dir;
    // The option makes the simulator report what reaches its edit buffer, which the first test
    // reads back from stop().
    SimulatedInstrument cz1{dir.path(), {"--report-edit-buffer"}};
};

TEST_F(BrowseEndToEnd, ListsTheBankInTwentyFourRowsAndPlaysTheToneTheCursorRestsOn) {
    auto terminal = start({"bank:2"});
    ASSERT_TRUE(terminal->wait_for_row(23, "Playing record 65 (TONE 65) in the CZ-1's edit buffer.")) << terminal->screen();
    EXPECT_EQ(terminal->row(1), "CZPATCH.DAT, 70 records: the tone the cursor rests on plays on the CZ-1");
    // The 24 rows leave 20 for the list, rows 3 to 22. Pages start at records 1, 21, 41 and 61, so
    // record 65 stands four rows below 61, on row 7.
    EXPECT_EQ(terminal->row(3), "     61     1  TONE 61");
    EXPECT_EQ(terminal->row(7), ">    65     2  TONE 65           < in the edit buffer") << terminal->screen();
    EXPECT_EQ(terminal->row(24), "Arrows PgUp PgDn Home End move  A-Z jump  / search  Enter store  q leave");
    EXPECT_TRUE(terminal->size_requests().empty()) << "24 rows are enough: the terminal is not asked to grow";

    // Five steps down at a held key's pace send nothing until the last.
    std::chrono::steady_clock::time_point last_key;
    // The five keys take 200 ms together, longer than the 150 ms of rest checked below. A delay
    // counted from the first key instead of the latest would send a tone inside this loop.
    for (int i = 0; i < 5; ++i) {
        // The time is taken before the key goes out, so a slow send can only lengthen the measured
        // gap, not shorten it.
        last_key = std::chrono::steady_clock::now();
        terminal->send(down);
        terminal->settle(std::chrono::milliseconds(40));
        EXPECT_THAT(terminal->row(23), HasSubstr("record 65")) << "moving, nothing is sent";
    }
    ASSERT_TRUE(terminal->wait_for_row(23, "Playing record 70 (TONE 70) in the CZ-1's edit buffer.")) << terminal->screen();
    EXPECT_EQ(terminal->row(12), ">    70     2  TONE 70           < in the edit buffer");

    terminal->send("q");
    auto status = terminal->wait_for_exit();
    ASSERT_TRUE(status && status->code == 0) << terminal->screen();
    // The edit buffer received the tone opened on, then the one the cursor rested on.
    const std::vector<Upload> uploads = edit_buffer_uploads(cz1.stop());
    // Exactly two uploads also shows that records 66 to 69, which the cursor passed, were not
    // sent. The size must hold before the elements are read.
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[0].tone, czlib::testing::numbered_tone(65));
    EXPECT_EQ(uploads[1].tone, czlib::testing::numbered_tone(70));
    // The simulator's times are compared with this one, so at_ms must count from the same steady
    // clock, in milliseconds.
    const long long last_key_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(last_key.time_since_epoch()).count();
    EXPECT_GE(uploads[1].at_ms - last_key_ms, 150) << "sent once the cursor rested";
}

// The tone the memory held is kept first, so the store asks nothing.
TEST_F(BrowseEndToEnd, EnterStoresTheToneIntoAMemoryKeepingTheToneItReplaces) {
    auto terminal = start({"bank:2"});
    ASSERT_TRUE(terminal->wait_for_row(23, "Playing record 65 (TONE 65) in the CZ-1's edit buffer.")) << terminal->screen();
    // The slash opens the search; without it a letter would jump. In this bank only "TONE 67"
    // holds "E 67", and the return ends the search, so the next one opens the store prompt.
    terminal->send("/E 67\r");
    ASSERT_TRUE(terminal->wait_for_row(23, "Playing record 67 (TONE 67) in the CZ-1's edit buffer.")) << terminal->screen();
    terminal->send("\r");
    ASSERT_TRUE(terminal->wait_for_text("Store record 67 (TONE 67) into memory (1-64, 0 back):")) << terminal->screen();
    // Memory 12 is B4, the fourth in the second group of eight, and location 11 for the simulator,
    // which counts from 0. The bank has 70 records, so the replaced tone becomes record 71.
    terminal->send("12\r");
    ASSERT_TRUE(terminal->wait_for_row(23, "Stored into memory 12 (B4); its tone " + printable_name(SimCz1::generated_tone(11)) +
                                               " is kept as record 71."))
        << terminal->screen();
    terminal->send("q");
    auto status = terminal->wait_for_exit();
    ASSERT_TRUE(status && status->code == 0) << terminal->screen();

    // The memory, downloaded again, is record 67.
    ShellRun get({"--midi=" + cz1.path(), "get", "12"});
    ASSERT_EQ(get.wait(std::chrono::seconds(20)), 0) << shell_run_errors();
    std::vector<std::uint8_t> bank = czlib::testing::file_bytes("CZPATCH.DAT");
    // The 70 records have grown by the kept tone, 71, and the tone just downloaded, 72. Record n
    // starts at (n - 1) * tone_size, so 67 is compared with 72 from offsets 66 and 71.
    ASSERT_EQ(bank.size(), 72 * tone_size);
    const Tone kept = SimCz1::generated_tone(11);
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), bank.begin() + 70 * tone_size));
    EXPECT_TRUE(std::equal(bank.begin() + 66 * tone_size, bank.begin() + 67 * tone_size, bank.begin() + 71 * tone_size));
    std::vector<std::uint8_t> names = czlib::testing::file_bytes("CZPATCH.NAM");
    ASSERT_EQ(names.size(), 1024u);
    // The table has 16 characters for each of 64 memories, so the name of memory 12 starts at 11 *
    // 16 = 176, padded with blanks.
    EXPECT_EQ(std::string(names.begin() + 11 * 16, names.begin() + 12 * 16), "TONE 67         ");
}

TEST_F(BrowseEndToEnd, ASearchFullOfSixteenLettersSaysSoOnceAnotherIsTyped) {
    auto terminal = start({"bank:2"});
    ASSERT_TRUE(terminal->wait_for_row(23, "Playing record 65 (TONE 65) in the CZ-1's edit buffer.")) << terminal->screen();
    terminal->send("/ABCDEFGHIJKLMNOP");
    ASSERT_TRUE(terminal->wait_for_row(23, "Search for names holding: ABCDEFGHIJKLMNOP")) << terminal->screen();
    // Sixteen letters are still allowed, so no message appears until the seventeenth is typed and
    // dropped.
    EXPECT_EQ(terminal->row(24), "");
    terminal->send("Q");
    ASSERT_TRUE(terminal->wait_for_row(24, "A name has at most 16 characters")) << terminal->screen();
    EXPECT_EQ(terminal->row(23), "Search for names holding: ABCDEFGHIJKLMNOP");
    // A lone escape leaves the search, though the same byte also begins an arrow key's sequence.
    terminal->send("\033");
    ASSERT_TRUE(terminal->wait_for_row(24, "Arrows PgUp PgDn Home End move  A-Z jump  / search  Enter store  q leave"))
        << terminal->screen();
}

// A taller window shows more records, the status and help rows below them;
// back at 80 x 24 the list has its 20 rows again.
TEST_F(BrowseEndToEnd, ALargerTerminalShowsMoreRows) {
    // Replaces the 70 records of SetUp, which would end before the page does: 38 rows from record
    // 39 reach record 76.
    czlib::testing::put_file("CZPATCH.DAT", czlib::testing::bank_file_bytes(130));
    auto terminal = start({"bank:2"}, 132, 43);
    ASSERT_TRUE(terminal->wait_for_row(41, "Playing record 65 (TONE 65) in the CZ-1's edit buffer.")) << terminal->screen();
    EXPECT_EQ(terminal->row(3), "     39     1  TONE 39") << "the page of 38 that holds record 65";
    // The list now fills rows 3 to 40, and record 65 is 26 rows below record 39, on row 29.
    EXPECT_EQ(terminal->row(29), ">    65     2  TONE 65           < in the edit buffer");
    EXPECT_EQ(terminal->row(40), "     76     2  TONE 76");
    EXPECT_EQ(terminal->row(42), "Arrows PgUp PgDn Home End move  A-Z jump  / search  Enter store  q leave");
    EXPECT_EQ(terminal->row(43), "");

    terminal->resize(80, 24);
    ASSERT_TRUE(terminal->wait_for_row(24, "Arrows PgUp PgDn Home End move  A-Z jump  / search  Enter store  q leave"))
        << terminal->screen();
    EXPECT_EQ(terminal->row(23), "Playing record 65 (TONE 65) in the CZ-1's edit buffer.");
    // The shorter list is not turned back to a page start, which would put record 65 on row 7; it
    // stands on the last list row.
    EXPECT_EQ(terminal->row(22), ">    65     2  TONE 65           < in the edit buffer") << "the cursor kept in sight";
    terminal->send("q");
    auto status = terminal->wait_for_exit();
    EXPECT_TRUE(status && status->code == 0) << terminal->screen();
}

TEST_F(BrowseEndToEnd, CtrlCLeavesWithTheTerminalRestored) {
    auto terminal = start({});
    ASSERT_TRUE(terminal->wait_for_row(23, "Playing record 1 (TONE 1) in the CZ-1's edit buffer.")) << terminal->screen();
    terminal->send("\x03");
    auto status = terminal->wait_for_exit();
    // 128 plus the signal number, 2 for SIGINT, is the shell's convention for a run ended by a
    // signal.
    ASSERT_TRUE(status && status->code == 128 + 2) << terminal->screen();
    // The message must be on the normal screen, since what is drawn on the alternate one
    // disappears when it is left.
    EXPECT_FALSE(terminal->in_alternate_screen());
    EXPECT_THAT(terminal->screen(), HasSubstr("czlib browse: interrupted")) << "said once the terminal is back";
}

}  // namespace
}  // namespace czlib::e2e
