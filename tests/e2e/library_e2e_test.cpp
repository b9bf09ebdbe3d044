// Choices 7 and 5 in a real terminal, with the simulated CZ-1 behind a pty:
// a disk bank set into a library, the library sent, and the names in the
// list of choice 1 changing to the bank's, also after the names have been
// read back from the instrument.

#include <gtest/gtest.h>

#include "e2e/librarian_session.h"
#include "sim/sim_cz1.h"
#include "store/library.h"
#include "store/patch_bank.h"
#include "store/patch_files.h"

namespace czlib::e2e {
namespace {

using czlib::testing::bank_file_bytes;
using czlib::testing::file_bytes;
using czlib::testing::numbered_tone;
using czlib::testing::put_file;
using Bytes = std::vector<std::uint8_t>;

using LibraryEndToEnd = LibrarianSession;

TEST_F(LibraryEndToEnd, ABankSetIntoALibraryAndSentRenamesTheMemory) {
    put_file(file(patch_file), bank_file_bytes(130));
    start();

    // Choice 8 fills the names from the instrument as it is.
    update_names();
    terminal_->send("1");
    answer("What CZ patch do you want to store to disk", "");
    EXPECT_EQ(cell(0), "#01: " + name_of(SimCz1::generated_tone(0)));
    EXPECT_EQ(cell(63), "#64: " + name_of(SimCz1::generated_tone(63)));
    terminal_->send("0\r");
    back_at_menu();

    // Choice 7: bank 2 into library 1.
    terminal_->send("7");
    answer("What disk bank do you want to use (1-64) or (0) to quit :", "2\r");
    answer("Choose a library to use (1-64) or (0) to change library displays or quit :", "1\r");
    back_at_menu();
    Bytes library = file_bytes(file(library_file));
    ASSERT_EQ(library.size(), library_size);
    EXPECT_EQ(Bytes(library.begin(), library.begin() + 4), (Bytes{0x41, 0x00, 0x42, 0x00}));

    // Choice 5 sends it; the account waits for a key.
    terminal_->send("5");
    answer("Choose a library to use (1-64)", "");
    EXPECT_EQ(cell(0), "#01: 65 TONE 65");  // the record named beside its number
    terminal_->send("1\r");
    answer("bank first? (Y/N)", "n");
    ASSERT_TRUE(terminal_->wait_for_row(24, "Sent 64 tones.", std::chrono::seconds(20))) << terminal_->screen();
    terminal_->send(" ");
    back_at_menu();

    // The list of choice 1 names records 65-128, before and after the names
    // are read back from the instrument.
    for (bool read_back : {false, true}) {
        if (read_back) update_names();
        terminal_->send("1");
        answer("What CZ patch do you want to store to disk", "");
        for (int i : {0, 1, 21, 22, 43, 44, 63})
            EXPECT_EQ(cell(i), (i < 9 ? "#0" : "#") + std::to_string(i + 1) + ": " + name_of(numbered_tone(65 + i)))
                << "cell " << i << (read_back ? " after choice 8" : "");
        terminal_->send("0\r");
        back_at_menu();
    }
    EXPECT_NE(quit().find("128 downloads, 64 uploads, 0 requests for another channel, 0 broken messages"),
              std::string::npos);
}

}  // namespace
}  // namespace czlib::e2e
