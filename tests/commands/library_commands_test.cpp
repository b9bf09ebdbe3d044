/*
 * Exercises the menu choices that fill, edit, show and send libraries, each a table of 64 entries
 * that gives a record of the bank for each memory, with 0 for none. A test queues its keys first
 * and then calls the command, which reads them as it asks its questions; afterwards the screen
 * rows, the files and the simulated instrument are checked. When the keys run out the console
 * throws InputEnded, and several tests use that to stop a command at a given prompt. A key pressed
 * during a send cuts it short, so the key that dismisses the closing account is queued to come
 * only when things are idle.
 */
#include "commands/transfer_report.h"
#include "support/probed_sim_mpu.h"
#include "commands/library_commands.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "commands/command_fixture.h"
#include "link/transfer.h"
#include "core/errors.h"
#include "commands/pickers.h"
#include "store/library.h"
#include "store/names_file.h"
#include "ui/console_routines.h"
#include "store/patch_bank.h"
#include "store/patch_files.h"
#include "support/failing_port.h"
#include "support/test_writer.h"

namespace czlib {
namespace {

using testing::bank_file_bytes;
using testing::file_bytes;
using testing::numbered_tone;
using testing::put_file;
using Bytes = std::vector<std::uint8_t>;

// Adds to the command fixture the steps shared by these tests: writing a library, sending it, and
// reading the account that the send leaves on the screen.
struct LibraryCommandTest : testing::CommandTest {
    // Writes library 1 with the given entries (memory location 1-64 -> record).
    void library_one(const std::vector<std::pair<int, std::int16_t>>& assigned) {
        // Entries that are not given stay 0, which means that nothing is sent to that memory.
        Library entries{};
        // Locations are 1-64 as on the screen and the table counts from 0. Nothing checks the
        // range, so a location outside it would write beyond the table.
        for (auto [location, record] : assigned) entries[location - 1] = record;
        write_library(testing::writer(), 0, entries);
    }
    // Sends library 1 and checks the account shown after it, wrapped onto as
    // many rows as it needs above the hint on row 25.
    void send_library_one(const std::string& account, bool asked_to_keep = true) {
        type_lines({"1"});
        // An empty library replaces no tone and brings no question. Its caller passes false, so
        // that no key is left over.
        if (asked_to_keep) console.type("n");  // the tones replaced are not kept: see keep_replaced_test
        console.let_short_waits_pass();  // the silence runs out before anyone presses a key
    console.press_when_idle("k");    // dismisses the account
        send_library_command(machine, channel, names);
        // No key left means that each queued key was taken by a prompt, so the dialogue ran as
        // expected.
        EXPECT_EQ(console.keys_left(), 0u);
        EXPECT_EQ(console.row(25), "Press any key to go on.");
        EXPECT_EQ(notice(account), account);
    }
    // The rows the notice `account` takes, joined again at the spaces they broke at.
    std::string notice(const std::string& account) const {
        // The account ends on row 24, so its length gives the first row: one that wraps onto two
        // rows is read from rows 23 and 24. Shorter or longer text on the screen then shows up as
        // a difference.
        const int rows = static_cast<int>(wrap_text(account, 80).size());
        std::string shown;
        for (int row = 25 - rows; row <= 24; ++row) shown += (shown.empty() ? "" : " ") + console.row(row);
        return shown;
    }
};

TEST_F(LibraryCommandTest, SettingBankTwoIntoLibraryOneWritesRecords65To128) {
    put_file(patch_file, bank_file_bytes(128));
    // The first answer is the bank, the second the library.
    type_lines({"2", "1"});
    set_library_command(console);
    Bytes bytes = file_bytes(library_file);
    // An entry is 16 bits with the low byte first: 64 entries take 128 bytes, and records 65 and
    // 66 are stored as 41 00 42 00.
    ASSERT_EQ(bytes.size(), 128u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{0x41, 0x00, 0x42, 0x00}));
    Library entries = read_library(0);
    // Bank 2 starts after the 64 records of bank 1, so entry 0 gets record 65 and entry 63 gets
    // record 128.
    for (int i = 0; i < 64; ++i) EXPECT_EQ(entries[i], 65 + i);
    EXPECT_EQ(file_bytes(library_backup_file), Bytes{}) << "the missing file backed up as empty";
}

TEST_F(LibraryCommandTest, SettingALibraryKeepsTheOthersAndBacksUpTheFile) {
    library_one({{1, 7}});
    write_library(testing::writer(), 1, Library{});
    Bytes before = file_bytes(library_file);
    // 64 banks of 64 records are 4096 records, so bank 64 is the last and holds records 4033 to
    // 4096.
    put_file(patch_file, bank_file_bytes(64 * 64));
    type_lines({"64", "0", "3", "2"});  // bank 64, browse library 3, choose 2
    set_library_command(console);
    // Library 3 was only looked at and stays on the screen, while library 2 is the one written.
    // The file holds two libraries, so looking beyond its end is allowed.
    EXPECT_EQ(console.row(1), "Library #3:");
    EXPECT_EQ(read_library(0)[0], 7);
    EXPECT_EQ(read_library(1)[0], 63 * 64 + 1);
    EXPECT_EQ(read_library(1)[63], 64 * 64);
    EXPECT_EQ(file_bytes(library_backup_file), before);
}

TEST_F(LibraryCommandTest, QuittingTheSetDialogueChangesNothing) {
    put_file(patch_file, bank_file_bytes(3 * 64));  // bank 65 refused, bank 3 taken
    // The first way out is 0 at the bank prompt. In the second, bank 65 is refused as the file has
    // three banks, bank 3 is accepted, and the library dialogue is then left with two zeros: the
    // first goes to browsing, the second quits.
    for (std::vector<std::string> lines : {std::vector<std::string>{"0"}, {"65", "3", "0", "0"}}) {
        type_lines(lines);
        set_library_command(console);
        EXPECT_EQ(console.keys_left(), 0u);
        EXPECT_FALSE(std::filesystem::exists(library_file));
        // Quitting must not make a backup either, since that would replace the last useful one.
        EXPECT_FALSE(std::filesystem::exists(library_backup_file));
    }
}

TEST_F(LibraryCommandTest, EditingAnEntryToZeroKeepsTheLibraryAsItWasInTheBackup) {
    put_file(patch_file, bank_file_bytes(64));
    type_lines({"1", "1"});
    set_library_command(console);  // entries 1-64
    Bytes before = file_bytes(library_file);
    // Library 1, memory 3, record 0 to clear the entry, and 0 at the memory prompt to quit.
    type_lines({"1", "3", "0", "0"});
    edit_library_command(console);
    Library expected = read_library(0);
    EXPECT_EQ(expected[2], 0);
    // With the cleared entry put back, one loop can check that the other 63 are unchanged.
    expected[2] = 3;
    for (int i = 0; i < 64; ++i) EXPECT_EQ(expected[i], i + 1);
    EXPECT_EQ(file_bytes(library_backup_file), before);
    // Row 1 is the heading, so entry 3 is on row 4.
    EXPECT_EQ(console.row(4).substr(0, 7), "#03: 0 ") << "the list shows the change";
}

// Esc at the record number goes back to the memory prompt with the entry as
// it was: 0 clears an entry, Esc changes nothing.
TEST_F(LibraryCommandTest, EscAtTheRecordNumberLeavesTheEntryAsItWas) {
    put_file(patch_file, bank_file_bytes(64));
    library_one({{3, 9}});
    const Bytes before = file_bytes(library_file);
    type_lines({"1", "3"});
    // Esc is typed without Enter. The 0 after it is then read by the memory prompt, where it
    // quits, and not by the record prompt, where it would clear the entry.
    console.type("\x1b");
    type_lines({"0"});
    EXPECT_EQ(edit_library_command(console), "");
    EXPECT_EQ(console.keys_left(), 0u);
    EXPECT_EQ(file_bytes(library_file), before);
}

TEST_F(LibraryCommandTest, EveryEditIsBackedUpAndWrittenAtOnce) {
    library_one({{1, 5}});
    put_file(patch_file, bank_file_bytes(2049));
    // In library 1, memory 2 is refused record 2049 and takes 2048, then memory 64 is refused -1
    // and takes 9. A refused number leaves the same question open, so the next one answers it. The
    // bank does hold record 2049, so 2048 is a limit of the entry itself.
    type_lines({"1", "2", "2049", "2048", "64", "-1", "9"});
    EXPECT_THROW(edit_library_command(console), InputEnded);  // still at the location prompt
    EXPECT_EQ(console.row(24), "What library patch do you want to change (1-64) or (0) to quit :");
    Library entries = read_library(0);
    EXPECT_EQ(entries[0], 5);
    EXPECT_EQ(entries[1], 2048) << "2049 was refused";
    EXPECT_EQ(entries[63], 9) << "-1 was refused";
    Library backed_up{};
    // Each edit makes its own backup, so the last one already has the change to memory 2 but not
    // yet the one to memory 64.
    backed_up[0] = 5;
    backed_up[1] = 2048;
    // The backup has the same layout as the library file, so once it is moved into its place the
    // ordinary reader can check it.
    std::filesystem::rename(library_backup_file, library_file);
    EXPECT_EQ(read_library(0), backed_up) << "the backup holds the library before the last change";
}

// Choices 6 and 7 take only a record or a bank that CZPATCH.DAT holds and
// say the range of those it holds; the library screen names each record.
TEST_F(LibraryCommandTest, ARecordOrBankTheBankDoesNotHoldIsRefusedWithTheRange) {
    // 193 records are three full banks and one record, which is enough for a bank 4 to be offered.
    put_file(patch_file, bank_file_bytes(193));
    type_lines({"20", "4", "1"});
    set_library_command(console);
    EXPECT_EQ(console.keys_left(), 0u);
    EXPECT_EQ(read_library(0)[0], 3 * 64 + 1) << "bank 4 holds record 193";
    type_lines({"1", "2", "500"});
    EXPECT_THROW(edit_library_command(console), InputEnded);  // still asking for the record
    EXPECT_EQ(console.row(25), "Type a number from 0 to 193 ('500' is not one).");
    // Setting bank 4 filled in all 64 entries, even those past the last record: entry 2 is 194
    // although the file ends at 193. Only a number typed for a single entry is held to the records
    // that exist.
    EXPECT_EQ(read_library(0)[1], 3 * 64 + 2) << "500 was refused";
    type_lines({"20"});
    console.clear_screen();  // as the menu leaves it: the row below the question is free
    EXPECT_THROW(set_library_command(console), InputEnded);
    EXPECT_NE(console.text().find("Type a number from 0 to 4 ('20' is not one)."), std::string::npos) << console.text();
}

TEST_F(LibraryCommandTest, TheLibraryScreenNamesTheRecordOfEachEntry) {
    put_file(patch_file, bank_file_bytes(3));
    // RecordIndex(2) is record 3. It keeps its number but no longer holds a tone, which the screen
    // must tell apart from a record past the end.
    write_patch(testing::writer(), RecordIndex(2), Tone{});  // an emptied slot
    library_one({{1, 2}, {2, 3}, {3, 99}, {24, 1}});
    show_library(console, 0);
    EXPECT_EQ(console.row(2).substr(0, 14), "#01: 2 TONE 2 ");
    EXPECT_EQ(console.row(3).substr(0, 26).find("#02: 3 (emptied)"), 0u) << console.row(3);
    EXPECT_EQ(console.row(4).substr(0, 26).find("#03: 99 (no record)"), 0u) << console.row(4);
    // A column is 26 characters wide and has 22 entries on rows 2 to 23. The second column thus
    // starts with entry 23, and entry 24 is beside entry 2 on row 3.
    EXPECT_EQ(console.row(3).substr(26).find("#24: 1 "), 0u) << console.row(3);
}

// Library 1 is on the screen when the choice starts; the one chosen is shown while it is sent.
TEST_F(LibraryCommandTest, TheScreenShowsTheLibraryBeingSent) {
    put_file(patch_file, bank_file_bytes(3));
    // Library 2 gives memory 1 record 3, which sets it apart from library 1, shown first.
    Library second{};
    second[0] = 3;
    write_library(testing::writer(), 1, second);
    type_lines({"2"});
    console.type("n");  // the tone replaced is not kept
    console.let_short_waits_pass();
    console.press_when_idle("k");
    send_library_command(machine, channel, names);
    EXPECT_EQ(console.row(1), "Library #2:");
    EXPECT_EQ(console.row(2).substr(0, 13), "#01: 3 TONE 3");
    EXPECT_EQ(upload_locations(), (std::vector<int>{0}));
}

TEST_F(LibraryCommandTest, ALibraryWithTwoEntriesSendsExactlyTwoTones) {
    put_file(patch_file, bank_file_bytes(3));
    library_one({{1, 2}, {64, 3}});
    send_library_one("Sent 2 tones.");
    // These are the locations as sent to the instrument, counted from 0: memories 1 and 64.
    EXPECT_EQ(upload_locations(), (std::vector<int>{0, 63}));
    EXPECT_EQ(cz1.counts().uploads, 2);
    EXPECT_EQ(cz1.memory(0), numbered_tone(2));
    EXPECT_EQ(cz1.memory(63), numbered_tone(3));
    // A memory whose entry is 0 must keep its tone.
    EXPECT_EQ(cz1.memory(1), SimCz1::generated_tone(1));
    // The name table in memory starts out empty here, and a send fills in only the entries of the
    // memories it wrote. The name is cut out of the tone's own bytes, and memory 64 has its entry
    // at 63 * name_length.
    NameTable expected{};
    std::copy_n(numbered_tone(2).begin() + name_offset, name_length, expected.begin());
    std::copy_n(numbered_tone(3).begin() + name_offset, name_length, expected.begin() + 63 * name_length);
    EXPECT_EQ(names, expected);
}

// One library to send: what the bank holds, the entries with memories counted from 1, and then the
// locations, counted from 0, and the account expected.
struct SendCase {
    const char* what;
    int records;
    // Bytes that follow the last whole record; they do not make up a record of their own.
    std::size_t remainder;
    std::vector<int> emptied;  // records made emptied slots
    std::vector<std::pair<int, std::int16_t>> entries;
    std::vector<int> sent_to;  // wire locations
    std::string account;
};

class SendLibraryTest : public LibraryCommandTest, public ::testing::WithParamInterface<SendCase> {};

TEST_P(SendLibraryTest, SendsWhatIsThereAndAccountsForTheRest) {
    const SendCase& c = GetParam();
    Bytes bank = bank_file_bytes(c.records, c.remainder);
    // Zeros over the whole record make it an emptied slot without moving the records after it.
    for (int record : c.emptied) std::fill_n(bank.begin() + (record - 1) * tone_size, tone_size, 0);
    put_file(patch_file, bank);
    library_one(c.entries);
    SCOPED_TRACE(c.what);
    send_library_one(c.account, !c.entries.empty());
    EXPECT_EQ(upload_locations(), c.sent_to);
}

// Every location, alternately a record past the end and a negative one.
std::vector<std::pair<int, std::int16_t>> all_skipped() {
    // Each memory gets a different missing record, 501 for memory 1, -2 for memory 2, 503 for
    // memory 3, so the account cannot group any of them and becomes as long as it can.
    std::vector<std::pair<int, std::int16_t>> entries;
    for (int location = 1; location <= 64; ++location)
        entries.push_back({location, static_cast<std::int16_t>(location % 2 ? 500 + location : -location)});
    return entries;
}

std::string all_skipped_account() {
    // The text grows as "Sent 0 tones. Memory 1: no record 501; memory 2: no record -2" and so on.
    // Only the first memory starts with a capital.
    std::string account = "Sent 0 tones.";
    for (int location = 1; location <= 64; ++location)
        account += std::string(location == 1 ? " Memory " : "; memory ") + std::to_string(location) + ": no record " +
                   std::to_string(location % 2 ? 500 + location : -location);
    return account + ".";
}

// The accounts show how skipped memories are grouped: by the record they ask for, in the order in
// which each is first met, with neighbours joined as a range, such as 1-2. In the third case 50
// odd bytes follow three whole records, and record 4 still does not exist.
INSTANTIATE_TEST_SUITE_P(
    Sends, SendLibraryTest,
    ::testing::Values(
        SendCase{"an empty library", 3, 0, {}, {}, {}, "Sent 0 tones."},
        SendCase{"one tone", 3, 0, {}, {{5, 1}}, {4}, "Sent 1 tone."},
        SendCase{"skipped entries",
                 3,
                 50,
                 {},
                 {{1, 1}, {2, -5}, {3, 99}, {4, 4}, {5, 3}, {6, -5}, {9, 99}},
                 {0, 4},
                 "Sent 2 tones. Memories 2, 6: no record -5; memories 3, 9: no record 99; memory 4: no record 4."},
        SendCase{"emptied slots are not sent",
                 3,
                 0,
                 {2},
                 {{1, 2}, {2, 1}, {9, 2}, {12, 400}},
                 {1},
                 "Sent 1 tone. Memories 1, 9: record 2 is an emptied slot; memory 12: no record 400."},
        SendCase{"no bank file", 0, 0, {}, {{1, 1}, {2, 1}}, {}, "Sent 0 tones. Memories 1-2: no record 1."},
        SendCase{"a long account wraps onto the rows it needs", 3, 0, {}, all_skipped(), {}, all_skipped_account()}));

// Asked once before the library goes; kept, the memories' tones become
// records, and a second send of the library finds them in the bank.
TEST_F(LibraryCommandTest, ChoiceFiveKeepsTheTonesItReplacesWhenAskedTo) {
    put_file(patch_file, bank_file_bytes(3));
    library_one({{1, 2}, {64, 3}});
    // The first send keeps generated tones 0 and 63 as records 4 and 5. By the second, the
    // memories hold records 2 and 3 of the bank, so the question is answered with y again but
    // nothing is added.
    for (const char* account : {"Sent 2 tones. 2 tones the memories held, not in the bank: kept as records 4-5.", "Sent 2 tones."}) {
        SCOPED_TRACE(account);
        type_lines({"1"});
        console.type("y");
        console.press_when_idle("k");
        send_library_command(machine, channel, names);
        EXPECT_EQ(notice(account), account);
    }
    ASSERT_EQ(record_count(), 5u);
    EXPECT_EQ(read_patch(RecordIndex(3)), SimCz1::generated_tone(0));
    EXPECT_EQ(read_patch(RecordIndex(4)), SimCz1::generated_tone(63));
}

TEST_F(LibraryCommandTest, ChoiceFiveAsksOnceWithTheTimeKeepingAdds) {
    put_file(patch_file, bank_file_bytes(3));
    library_one({{1, 2}, {64, 3}});
    type_lines({"1"});
    // No answer is queued, so the command stops at the question and its text can be read. The
    // library has two entries but the question comes once, before any upload.
    EXPECT_THROW(send_library_command(machine, channel, names), InputEnded);
    EXPECT_EQ(console.row(24), "Reading them first adds about 1 second. Keep the 2 tones the CZ-1 holds now in");
    EXPECT_EQ(console.row(25), "the bank first? (Y/N)");
    EXPECT_EQ(cz1.counts().uploads, 0);
}

TEST_F(LibraryCommandTest, ALibraryPastTheEndOfTheFileSendsNothing) {
    put_file(patch_file, bank_file_bytes(3));
    library_one({{1, 1}});
    // The first 0 goes to browsing, where library 40 is shown and then chosen. The file holds only
    // library 1, so library 40 counts as empty and not as an error.
    type_lines({"0", "40", "40"});
    console.type("k");
    send_library_command(machine, channel, names);
    EXPECT_EQ(console.row(24), "Sent 0 tones.");
    EXPECT_TRUE(sim.record().sent.empty());
}

TEST_F(LibraryCommandTest, QuittingTheLibraryDialogueSendsNothingAndShowsNoAccount) {
    library_one({{1, 1}});
    // The second 0 leaves the browsing and ends the command, with nothing on the row where the
    // hint of an account would be.
    type_lines({"0", "0"});
    send_library_command(machine, channel, names);
    EXPECT_TRUE(sim.record().sent.empty());
    EXPECT_EQ(console.row(25), "");
}

TEST_F(LibraryCommandTest, ASendCutShortStopsThereAndSaysWhatWasNotSent) {
    // The instrument takes two uploads and then stops answering, so the send is waiting at memory
    // 3 when the key arrives.
    testing::FallsSilent instrument(cz1, 2);
    ProbedSimMpu port(&instrument);
    mpu_reset(port);
    Machine falling_silent{console, port};
    put_file(patch_file, bank_file_bytes(3));
    library_one({{1, 1}, {2, 2}, {3, 3}, {4, -1}, {5, 1}, {64, 2}});
    type_lines({"1"});
    console.type("n");
    // The first key cuts the send; the keys typed after it were meant for the
    // send, so they are dropped rather than answering the notice and the menu.
    console.press_when_idle("x43\n");
    // The closing notice waits for a fresh key and finds none, which ends in InputEnded. Had one
    // of the old keys reached it, the command would have returned.
    EXPECT_THROW(send_library_command(falling_silent, channel, names), InputEnded) << "a dropped key dismissed the notice";
    EXPECT_EQ(console.keys_left(), 0u);
    // Everything from the cut on is listed as not sent, memory 4 included, although its record -1
    // does not exist: entries after the cut are no longer looked at one by one.
    EXPECT_EQ(notice("Sent 2 tones. Cut short by a key at memory 3; not sent: memories 3-5, 64."),
              "Sent 2 tones. Cut short by a key at memory 3; not sent: memories 3-5, 64.");
    EXPECT_EQ(cz1.counts().uploads, 2);
    EXPECT_EQ(cz1.memory(2), SimCz1::generated_tone(2));
    // Memories 1 and 2 have the first two names. Everything after them must still be zero, since a
    // name is entered only for a confirmed tone.
    EXPECT_TRUE(std::all_of(names.begin() + 2 * name_length, names.end(), [](auto c) { return c == 0; }))
        << "no name for a tone that was not sent";
}

TEST_F(LibraryCommandTest, APortFailureStopsTheSendAndIsShownWithItsReason) {
    testing::FailingPort port(sim, 7 + 288 + 3);  // part way into the second upload
    Machine breaking{console, port};
    put_file(patch_file, bank_file_bytes(3));
    library_one({{1, 1}, {2, 2}, {3, 3}});
    type_lines({"1"});
    console.type("n");
    console.press_when_idle("k");
    // The exception is caught by hand because its cause and its text are checked too; a command
    // that returns normally is reported as a failure.
    try {
        send_library_command(breaking, channel, names);
        ADD_FAILURE() << "the port failure was not passed on";
    } catch (const TransferCut& failure) {
        EXPECT_EQ(failure.cause, TransferCut::Cause::port_failure);
        EXPECT_NE(transfer_cut_text(failure).find("No such device"), std::string::npos) << transfer_cut_text(failure);
    }
    // The account was put on the screen and dismissed before the exception left the command.
    // Memory 2 was under way when the port failed, so it counts as not sent.
    EXPECT_EQ(console.row(24), "Sent 1 tone. MIDI port failed at memory 2; not sent: memories 2-3.");
    EXPECT_EQ(cz1.counts().uploads, 1);
}

TEST_F(LibraryCommandTest, AnInstrumentThatKeepsSilentIsNamedAsTheCauseInTheAccount) {
    // The short limit lets the silence end the wait by itself, so no key is needed to cut the
    // send.
    Machine limited{console, sim, AnswerWait{.limit = std::chrono::milliseconds(50)}};
    put_file(patch_file, bank_file_bytes(3));
    library_one({{1, 1}, {2, 2}});
    type_lines({"1"});
    console.type("n");
    console.let_short_waits_pass();  // the silence runs out before anyone presses a key
    console.press_when_idle("k");    // dismisses the account
    EXPECT_THROW(send_library_command(limited, deaf_channel, names), TransferCut);
    EXPECT_EQ(console.row(24), "Sent 0 tones. The CZ-1 did not answer at memory 1; not sent: memories 1-2.");
}

TEST_F(LibraryCommandTest, AFailedBackupLeavesTheLibraryFileUntouched) {
    put_file(patch_file, bank_file_bytes(3 * 64));
    type_lines({"1", "1"});
    set_library_command(console);
    Bytes before = file_bytes(library_file);
    std::filesystem::remove(library_backup_file);
    // Every write to /dev/full fails for lack of space, so the backup can be opened but not
    // written.
    std::filesystem::create_symlink("/dev/full", library_backup_file);

    // Both commands back up before they write. Bank 3 would change every entry of library 1, and
    // the edit would clear entry 3, so a library file written in spite of the failure could not go
    // unnoticed.
    type_lines({"3", "1"});
    EXPECT_THROW(set_library_command(console), FileError);
    type_lines({"1", "3", "0"});
    EXPECT_THROW(edit_library_command(console), FileError);
    EXPECT_EQ(file_bytes(library_file), before);
}

TEST_F(LibraryCommandTest, ALibraryFileThatCannotBeOpenedIsReported) {
    // A directory in the file's place exists but cannot be read as a library. It must not pass for
    // a missing file, which would count as empty.
    std::filesystem::create_directory(library_file);
    type_lines({"1"});
    EXPECT_THROW(send_library_command(machine, channel, names), FileError);
    EXPECT_TRUE(sim.record().sent.empty());
}

TEST_F(LibraryCommandTest, ChoiceFiveNamesTheSentTonesInTheNamesFileKeepingTheOtherEntries) {
    put_file(patch_file, bank_file_bytes(3));
    NameTable stored{};
    // Names made of n throughout show which entries the send rewrites.
    std::fill(stored.begin(), stored.end(), static_cast<std::uint8_t>('n'));
    save_names(testing::writer(), stored);
    library_one({{1, 2}, {64, 3}, {5, 400}});
    send_library_one("Sent 2 tones. Memory 5: no record 400.");
    // Only memories 1 and 64 were sent, so only their entries change. Memory 5 asked for a record
    // that does not exist and keeps its old name in the file.
    std::copy_n(numbered_tone(2).begin() + name_offset, name_length, name_entry(stored, 0).begin());
    std::copy_n(numbered_tone(3).begin() + name_offset, name_length, name_entry(stored, 63).begin());
    NameTable in_file{};
    load_names(in_file);
    EXPECT_EQ(in_file, stored);
}

}  // namespace
}  // namespace czlib
