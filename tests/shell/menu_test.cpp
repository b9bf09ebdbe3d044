/*
 * Runs the start-up and the menu loop against a console that keeps a screen of 25 rows, a
 * simulated MIDI interface and files in a temporary directory. Keys are queued before run_menu is
 * called, and the rows are read after it ends. Unless Q is chosen, a run ends with InputEnded when
 * the keys run out, which leaves the last screen standing for the checks. The channel passes
 * between the command line, the channel file and the first row, so several tests follow one value
 * through those places. Start-up failures are expected as notices that wait for a key before the
 * menu goes on.
 */
#include "shell/menu.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "link/mpu.h"
#include "core/errors.h"
#include "support/screen_console.h"
#include "support/probed_sim_mpu.h"
#include "store/channel_file.h"
#include "store/patch_bank.h"
#include "commands/channel_command.h"
#include "support/temp_dir.h"
#include "support/full_disk.h"
#include "support/other_czlib.h"
#include "sim/sim_cz1.h"

namespace czlib {
namespace {

using testing::file_bytes;
using testing::put_file;

// The interface is reset before each test, as run_menu is handed one that is ready. The order of
// the members matters: machine is built from console and sim, so both have to be declared ahead of
// it.
struct MenuTest : ::testing::Test {
    void SetUp() override { mpu_reset(sim); }
    testing::TempDir dir;
    ProbedSimMpu sim;
    ScreenConsole console;
    Machine machine{console, sim};
};

// The file holds the channel counted from 0, so the byte 0x04 has to appear as channel 5.
TEST_F(MenuTest, ShowsTheMenuWithTheChannelAndTheChoicePrompt) {
    put_file(channel_file, {0x04});
    console.type("0x");  // refused keys: the menu keeps waiting
    // InputEnded is how the test leaves a menu that would wait on. The screen is not cleared on
    // this way out, so the rows can still be read.
    EXPECT_THROW(run_menu(machine, StartupRequest{}), InputEnded);
    const char* expected[] = {
        "1. Get a Patch from the CZ-1.",        "2. Send a Patch to the CZ-1.",
        "3. Analyze a Patch.",                  "4. Delete a Patch from Disk.",
        "5. Send a Patch Library to the CZ-1.", "6. Edit a Patch Library.",
        "7. Set a Patch Library to a Disk Bank.", "8. Update CZ Patch Names.",
        "9. Change CZ-1 MIDI Channel.",         "Q. Quit.",
    };
    // The ten entries fill rows 7 to 16, with the heading on row 5 and the prompt on row 18.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(console.row(7 + i), expected[i]);
    EXPECT_EQ(console.row(5), "Menu:");
    // The channel text starts at index 59, the 60th column. With one digit it is 19 characters
    // long and with two digits 20, so it ends by column 79 of 80.
    EXPECT_EQ(console.row(1).substr(59), "CZ Midi Channel = 5");
    // The search runs backwards from index 58. A result of at most 57 means that index 58 is a
    // space, so the title and the channel text never touch; a blank row gives npos and fails too.
    EXPECT_LE(console.row(1).find_last_not_of(' ', 58), 57u) << "the title leaves room for the channel";
    EXPECT_NE(console.row(4).find("sim"), std::string::npos) << "the banner names the MIDI port";
    // The prompt shows the last refused key, in upper case although it was typed as a small x.
    EXPECT_EQ(console.row(18), "Choice: X");
}

// Another model than the CZ-1 is named wherever the menu names the instrument.
TEST_F(MenuTest, TheBannerAndTheMenuNameTheModelAtTheOtherEnd) {
    // One console and one machine serve all the models. Each run uses up its two keys and draws
    // the screen anew, so nothing of the previous name may remain in the rows compared.
    for (const cz::ModelInfo& model : cz::models()) {
        machine.instrument = model.model;
        console.type("0x");
        EXPECT_THROW(run_menu(machine, StartupRequest{}), InputEnded);
        const std::string name(model.name);
        // The space after the name is part of the check: without it a longer model name that
        // begins with the same characters would pass as well.
        EXPECT_TRUE(console.row(1).starts_with("czlib " CZLIB_VERSION " - tone librarian for the Casio " + name + " "))
            << console.row(1);
        EXPECT_EQ(console.row(1).substr(59), "CZ Midi Channel = 1");
        EXPECT_EQ(console.row(7), "1. Get a Patch from the " + name + ".");
        EXPECT_EQ(console.row(8), "2. Send a Patch to the " + name + ".");
        EXPECT_EQ(console.row(11), "5. Send a Patch Library to the " + name + ".");
        EXPECT_EQ(console.row(15), "9. Change " + name + " MIDI Channel.");
        // This entry names no instrument, so its text has to be the same for each model.
        EXPECT_EQ(console.row(14), "8. Update CZ Patch Names.");
    }
}

// The choice is a single key, while the channel number is a line. With no key left after them, the
// run ends at the menu with the report still on the screen.
TEST_F(MenuTest, ChoiceNineNamesTheModelInItsReport) {
    machine.instrument = cz::Model::cz230s;
    console.type("9");
    console.type_line("12");
    EXPECT_THROW(run_menu(machine, StartupRequest{}), InputEnded);
    EXPECT_NE(console.text().find("The CZ-230S's MIDI channel is now 12, stored in CZMIDICH.DAT."), std::string::npos)
        << console.text();
}

// A port line longer than a row goes on in the next, never cut, and the
// menu moves down one row without reaching the choice prompt.
TEST(MenuBanner, ALongPortLineWrapsAndTheMenuStaysWhole) {
    // The text is 93 characters long, so it cannot fit in one row of 80.
    const std::string port_line = "MIDI port: hw:2,0,0 (UM-ONE: a USB MIDI interface with a long name, on bus 3 port 7, "
                                  "cable 1)";
    ScreenConsole console;
    show_menu(console, port_line);
    // The line is broken at a space, which is dropped; joining the two rows with one space must
    // give back the whole text.
    EXPECT_EQ(console.row(4) + " " + console.row(5), port_line);
    // One extra banner row moves the heading from row 5 to 6 and the last entry from row 16 to 17,
    // just above the choice prompt on row 18.
    EXPECT_EQ(console.row(6), "Menu:");
    EXPECT_EQ(console.row(17), "Q. Quit.");
    for (int row = 1; row <= 25; ++row) EXPECT_LE(console.row(row).size(), 80u);
}

// With Q the run returns normally, so no InputEnded is expected here. Channel 12 is stored as the
// single byte 11, and the cleared screen reads as 25 empty rows, each ending in a newline.
TEST_F(MenuTest, ChoiceNineChangesTheChannelAndQQuits) {
    console.type("9");
    console.type_line("12");
    console.type("q");
    run_menu(machine, StartupRequest{});
    EXPECT_EQ(file_bytes(channel_file), std::vector<std::uint8_t>{11});
    EXPECT_EQ(console.text(), std::string(25, '\n')) << "the screen is cleared at the end";
}

// The first row has to be drawn again after the change; a channel read just once at start-up would
// still show 1.
TEST_F(MenuTest, TheChannelShownFollowsChoiceNine) {
    console.type("9");
    console.type_line("16");
    EXPECT_THROW(run_menu(machine, StartupRequest{}), InputEnded);
    EXPECT_EQ(console.row(1).substr(59), "CZ Midi Channel = 16");
}

TEST_F(MenuTest, AChannelFromTheCommandLineIsStored) {
    put_file(channel_file, {0x02});
    console.type("Q");
    StartupRequest request;
    // Channel counts from 0 here, so this is channel 11 and its stored byte is 0x0A. The file gets
    // 0x0D in front of it, as a DOS text-mode write does with a line feed, and a change to plain
    // binary writing would fail this test.
    request.channel = Channel(10);
    run_menu(machine, request);
    EXPECT_EQ(file_bytes(channel_file), (std::vector<std::uint8_t>{0x0D, 0x0A}));
}

TEST_F(MenuTest, AChannelFileThatCannotBeWrittenIsReportedAtStartUp) {
    // With a limit of 0 even a file of one byte cannot be written. The limit lasts until the end
    // of the test, so both runs below meet the same failure.
    testing::FullDisk full(0);
    StartupRequest request;
    request.channel = Channel(4);
    // No key: the run ends while the notice waits for one.
    EXPECT_THROW(run_menu(machine, request), InputEnded);
    EXPECT_EQ(console.row(24), "CZMIDICH.DAT: cannot write: File too large");
    EXPECT_EQ(console.row(25), "Press any key to go on.");

    // The first console has no keys left, so a second one repeats the start-up. Its single key
    // dismisses the notice, and the menu behind it must show the requested channel although
    // nothing was stored.
    ScreenConsole dismissing;
    dismissing.type(" ");
    Machine again{dismissing, sim};
    EXPECT_THROW(run_menu(again, request), InputEnded);
    EXPECT_EQ(dismissing.row(1).substr(59), "CZ Midi Channel = 5") << "the channel stays in effect for the run";
}

TEST_F(MenuTest, AChannelFromTheCommandLineWaitsForTheLockOfAnotherCzlib) {
    put_file(channel_file, {0x02});
    // The other holder keeps the lock of the channel file, so the start-up has to wait before it
    // may write. Giving up the wait is a failure with its own notice, which is why two keys come
    // before the Q.
    testing::OtherCzlib other([](const CollectionWriter&) {}, 5000, channel_file);
    console.type("x");  // gives up waiting
    console.type("x");  // dismisses the notice
    console.type("Q");
    StartupRequest request;
    request.channel = Channel(4);
    run_menu(machine, request);
    // The old byte must survive: the channel was never written, because the lock was never
    // obtained.
    EXPECT_EQ(file_bytes(channel_file), std::vector<std::uint8_t>{0x02}) << "written without the lock";
    EXPECT_EQ(console.keys_left(), 0u);
}

TEST_F(MenuTest, ABankEndingInPartOfARecordIsReportedAtStartWithTheWayBack) {
    // Three whole records and 50 bytes over: the size divided by tone_size leaves the remainder
    // 50, the number the notice gives.
    std::vector<std::uint8_t> bank(3 * tone_size + 50, 1);
    put_file(patch_file, bank);
    // No key: the run ends while the notice waits for one.
    EXPECT_THROW(run_menu(machine, StartupRequest{}), InputEnded);
    // The notice is wrapped over rows 22 to 24, directly above the key prompt on row 25, so the
    // pieces are joined with spaces before the comparison.
    EXPECT_EQ(console.row(22) + " " + console.row(23) + " " + console.row(24),
              "CZPATCH.DAT ends in 50 bytes that are no whole record (a change cut short?): they are kept but never shown "
              "as a record. CZPBAK.DAT holds the bank as it was before its last change; to go back to it, copy it over "
              "CZPATCH.DAT.");
    EXPECT_EQ(console.row(25), "Press any key to go on.");
    // Reporting the incomplete end must not trim or repair it; the file stays the same byte for
    // byte.
    EXPECT_EQ(file_bytes(patch_file), bank);
}

TEST_F(MenuTest, WithoutAFileTheChannelIsOne) {
    EXPECT_THROW(run_menu(machine, StartupRequest{}), InputEnded);
    EXPECT_EQ(console.row(1).substr(59), "CZ Midi Channel = 1");
    // Falling back to channel 1 is not a choice by the user, so start-up must not store it.
    EXPECT_FALSE(std::filesystem::exists(channel_file));
}

TEST_F(MenuTest, AChannelFileThatCannotBeReadIsReportedAtStartUpAndChannelOneServes) {
    // A directory under the name of the file makes both the reading and, further down, the writing
    // fail.
    std::filesystem::create_directory(channel_file);
    // No key: the run ends while the notice waits for one.
    EXPECT_THROW(run_menu(machine, StartupRequest{}), InputEnded);
    EXPECT_EQ(console.row(23) + " " + console.row(24),
              "CZMIDICH.DAT: refused: it is a directory; czlib keeps its data only in regular files (channel 1 is used "
              "for now)");
    EXPECT_EQ(console.row(25), "Press any key to go on.");

    ScreenConsole dismissing;
    dismissing.type(" ");
    Machine again{dismissing, sim};
    EXPECT_THROW(run_menu(again, StartupRequest{}), InputEnded);
    EXPECT_EQ(dismissing.row(1).substr(59), "CZ Midi Channel = 1");
    // The failed start-ups must leave what they found: the directory is neither removed nor
    // replaced by a file.
    EXPECT_TRUE(std::filesystem::is_directory(channel_file));

    // A channel given at start-up needs nothing read: the refused write is said, the channel serves.
    ScreenConsole given;
    given.type(" ");
    Machine third{given, sim};
    StartupRequest request;
    request.channel = Channel(4);
    EXPECT_THROW(run_menu(third, request), InputEnded);
    EXPECT_EQ(given.row(1).substr(59), "CZ Midi Channel = 5");
    EXPECT_EQ(given.text().find("is used for now"), std::string::npos) << given.text();
}

// The CZ-1 listens on channel 1 and answers on channel 3.
TEST(MenuAnswerChannel, IsSaidOnceARun) {
    testing::TempDir dir;
    // These settings count channels from 1, unlike Channel, where 4 stands for channel 5.
    SimCz1 cz1(SimCz1::Settings{.channel = 1, .transmit_channel = 3});
    ProbedSimMpu sim(&cz1);
    mpu_reset(sim);
    ScreenConsole console;
    Machine machine{console, sim};
    console.type("8");  // the names from the CZ-1
    EXPECT_THROW(run_menu(machine, StartupRequest{}), InputEnded) << "the notice waits for a key";
    // Choice 8 asks for each of the 64 memories once, so the notice comes after a complete
    // transfer and not in place of it.
    EXPECT_EQ(cz1.counts().downloads, 64);
    EXPECT_NE(console.text().find("The CZ-1 answered on channel 3."), std::string::npos) << console.text();

    // Another run: past the notice, then the names again, and the menu waits for a choice.
    console.type("8");
    // The space dismisses the notice and the 8 starts a second transfer. Both are pressed only
    // once the program waits, so neither arrives while the tones are coming in.
    console.press_when_idle(" 8");
    EXPECT_THROW(run_menu(machine, StartupRequest{}), InputEnded);
    // The count runs on over both runs: 64 downloads from the first and twice 64 from the second
    // make 192.
    EXPECT_EQ(cz1.counts().downloads, 192);
    EXPECT_EQ(console.text().find("answered on channel"), std::string::npos) << console.text();
    EXPECT_EQ(console.row(18), "Choice:") << "back at the menu, not at a second notice";
}

}  // namespace
}  // namespace czlib
