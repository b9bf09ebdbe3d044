// The menu's library send and browse's audition against simulated models of
// the family behind a pty: a CZ-101 gets its 16 memories and is told of the
// rest first; browse plays a CZ-101's and a CZ-5000's edit buffer in their
// form; on a CZ-230S, whose 0x60 is user memory 96, nothing reaches 0x60.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/librarian_session.h"
#include "e2e/simulated_instrument.h"
#include "e2e/terminal.h"
#include "params/cz101_tone.h"
#include "store/library.h"
#include "store/patch_bank.h"
#include "store/patch_files.h"
#include "support/temp_dir.h"

namespace czlib::e2e {
namespace {

using czlib::testing::bank_file_bytes;
using czlib::testing::numbered_tone;
using czlib::testing::put_file;
using ::testing::HasSubstr;
using Bytes = std::vector<std::uint8_t>;

using FamilyLibraryEndToEnd = LibrarianSession;

TEST_F(FamilyLibraryEndToEnd, ALibrarySentToACz101GoesToItsSixteenMemoriesAndSaysTheRestAreSkipped) {
    put_file(file(patch_file), bank_file_bytes(64));
    Bytes library(library_size, 0);
    // An entry takes two bytes, the record number in the first and the zero fill left in the
    // second. Numbers count from 1: entry 0 puts 1 at byte 0, entry 16 puts 17 at byte 32, so the
    // library names the bank's records in order.
    for (int entry = 0; entry < memory_locations; ++entry) library[2 * static_cast<std::size_t>(entry)] = static_cast<std::uint8_t>(entry + 1);
    put_file(file(library_file), library);
    start({"--model=cz101"}, {"--instrument=cz101"});

    terminal_->send("5");
    answer("Choose a library to use (1-64)", "1\r");
    // The count at the end expects 0 downloads, so the offer made here is declined.
    answer("bank first? (Y/N)", "n");
    ASSERT_TRUE(terminal_->wait_for_row(24, "Entries 17-64 are skipped: the CZ-101 has 16 memories. Sent 16 tones.",
                                        std::chrono::seconds(20)))
        << terminal_->screen();
    terminal_->send(" ");
    back_at_menu();
    EXPECT_THAT(quit(), HasSubstr("0 downloads, 16 uploads"));
}

// One run of browse on one model, with what the screen and the simulated instrument must show for
// it.
struct Audition {
    const char* model;
    std::vector<std::string> options;  // browse's own
    std::string keys;                  // pressed once the question or the list is up
    std::string said;                  // on the screen while it browses
    // Counts uploads to any location, so playing in memory 97 gives 1 here and 0 in the next
    // field.
    int uploads;
    int edit_buffer_uploads;  // changes of location 0x60
};

struct BrowseOnAModel : ::testing::TestWithParam<Audition> {};

// Each key is sent only once the screen is ready for it; after browse has exited, the instrument's
// own report tells how many tones arrived and which of them went to 0x60.
TEST_P(BrowseOnAModel, PlaysWhereTheModelPlaysAndNeverOverwrites0x60Unasked) {
    const Audition& c = GetParam();
    czlib::testing::TempDir dir;
    put_file("CZPATCH.DAT", bank_file_bytes(3));
    SimulatedInstrument instrument(dir.path(), {"--model=" + std::string(c.model), "--report-edit-buffer"});
    ASSERT_FALSE(instrument.path().empty());
    TerminalRun run;
    run.directory = dir.path();
    run.args = {"--midi=" + instrument.path(), "--instrument=" + std::string(c.model), "browse"};
    // These follow the verb because they belong to browse, while the port and the model stand
    // before it.
    run.args.insert(run.args.end(), c.options.begin(), c.options.end());
    run.rows = 24;
    Terminal terminal(run);
    for (char key : c.keys) {
        // The key tells which screen to expect: q waits for the list showing TONE 1, y or n for
        // the question. With "nq" the question is answered first, then the list is awaited and
        // left.
        ASSERT_TRUE(terminal.wait_for_text(key == 'q' ? "TONE 1" : "(Y/N)")) << terminal.screen();
        if (key == 'q') {
            ASSERT_TRUE(terminal.wait_for_text(c.said)) << terminal.screen();
            terminal.settle(std::chrono::milliseconds(500));  // long past the rest that would play the tone
        }
        terminal.send(std::string(1, key));
    }
    auto status = terminal.wait_for_exit();
    ASSERT_TRUE(status && status->code == 0) << terminal.screen();
    // Stopped only after browse has ended, so an upload made on the way out is counted too.
    const std::string report = instrument.stop();
    EXPECT_THAT(report, HasSubstr("0 downloads, " + std::to_string(c.uploads) + " uploads"));
    const std::vector<Upload> at_0x60 = edit_buffer_uploads(report);
    // A fatal check, as the tone compared below is taken from the front of this list.
    ASSERT_EQ(at_0x60.size(), static_cast<std::size_t>(c.edit_buffer_uploads)) << report;
    if (!at_0x60.empty()) {
        const cz::Cz101Tone played = cz::cz101_converted(numbered_tone(1));
        // The range compared is as long as the converted tone, so whatever the upload holds after
        // those bytes is not looked at.
        EXPECT_TRUE(std::equal(played.begin(), played.end(), at_0x60.front().tone.begin())) << "the 128 bytes in the model's form";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Models, BrowseOnAModel,
    ::testing::Values(Audition{"cz101", {}, "q", "Playing record 1 (TONE 1) in the CZ-101's edit buffer.", 1, 1},
                      Audition{"cz5000", {}, "q", "Playing record 1 (TONE 1) in the CZ-5000's edit buffer.", 1, 1},
                      Audition{"cz230s", {"--audition=instrument"}, "q", "The CZ-230S has no edit buffer: nothing heard; --audition-memory=N plays in N", 0, 0},
                      Audition{"cz230s", {"--audition-memory=97"}, "nq", "Nothing heard: memory 97 of the CZ-230S is kept as it is", 0, 0},
                      Audition{"cz230s", {"--audition-memory=97"}, "yq", "Playing record 1 (TONE 1) in memory 97 of the CZ-230S.", 1, 0}),
    [](const ::testing::TestParamInfo<Audition>& info) {
        // Test names within a suite must be unique, and three cases share cz230s. The options and
        // keys tell them apart: "nq" gives cz230s_audition_memory_nq, while a case without options
        // is named by its model alone.
        return std::string(info.param.model) + (info.param.options.empty() ? ""
                                                : info.param.keys == "q" ? "_instrument_alone"
                                                                         : "_audition_memory_" + info.param.keys);
    });

}  // namespace
}  // namespace czlib::e2e
