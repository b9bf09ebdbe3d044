// Choices 1 and 2 in a real terminal, with the simulated CZ-1 behind a pty:
// a tone from the instrument's memory into a new record of the patch bank,
// from there into another memory location, and its name in that location's
// cell of the list of choice 1.

#include <gtest/gtest.h>

#include "e2e/librarian_session.h"
#include "sim/sim_cz1.h"
#include "store/patch_bank.h"
#include "store/patch_files.h"

namespace czlib::e2e {
namespace {

using czlib::testing::file_bytes;
using Bytes = std::vector<std::uint8_t>;

const char store_prompt[] = "What CZ patch do you want to store to disk (1-64) or (0) to quit :";
const char send_prompt[] = "What CZ memory location do you want to send to (1-64) or (0) to quit :";

using PatchEndToEnd = LibrarianSession;

TEST_F(PatchEndToEnd, AToneGoesToDiskAndBackToAnotherLocation) {
    const Tone fifth = SimCz1::generated_tone(4);
    start();

    // Choice 1: memory location 5 into the first record of a new bank.
    terminal_->send("1");
    answer(store_prompt, "5\r");
    answer("Choose a CZ patch to use (1-1) or (0) to change disk banks or quit :", "1\r");
    back_at_menu();
    EXPECT_EQ(file_bytes(file(patch_file)), Bytes(fifth.begin(), fifth.end()));
    EXPECT_EQ(file_bytes(file(patch_backup_file)), Bytes{});

    // Choice 2: record 1 into memory location 9.
    terminal_->send("2");
    answer("Choose a CZ patch to use (1-1)", "");
    EXPECT_EQ(cell(0), "#01: " + name_of(fifth));
    terminal_->send("1\r");
    answer(send_prompt, "9\r");
    back_at_menu();

    // Choice 1 lists the name at #09; storing location 9 as a new record
    // shows that the instrument holds the tone there.
    terminal_->send("1");
    answer(store_prompt, "");
    EXPECT_EQ(cell(8), "#09: " + name_of(fifth));
    EXPECT_EQ(cell(4), "#05:") << "the names file was never read or scanned";
    terminal_->send("9\r");
    answer("Choose a CZ patch to use (1-3)", "3\r");
    back_at_menu();
    // Record 2 is the tone memory 9 held before choice 2 replaced it.
    const Tone ninth = SimCz1::generated_tone(8);
    Bytes kept(fifth.begin(), fifth.end());
    kept.insert(kept.end(), ninth.begin(), ninth.end());
    Bytes stored = kept;
    stored.insert(stored.end(), fifth.begin(), fifth.end());
    EXPECT_EQ(file_bytes(file(patch_file)), stored);
    EXPECT_EQ(file_bytes(file(patch_backup_file)), kept);
    EXPECT_NE(quit().find("3 downloads, 1 uploads, 0 requests for another channel, 0 broken messages"),
              std::string::npos);
}

}  // namespace
}  // namespace czlib::e2e
