/*
 * Drives the patch bank file through its record functions and through the screen dialogues built
 * on them, then compares whole files byte for byte. Records are 144 bytes, a RecordIndex counts
 * from 0, and the numbers a user types or reads count from 1, with 0 meaning back or quit. Bytes
 * after the last whole record are a remainder that must survive every change. A change to an
 * existing bank also leaves the earlier contents in the backup file. The dialogues take their keys
 * from a ScreenConsole, so a test queues the answers before the call and afterwards looks at the
 * rows and at the keys left over.
 */
#include "commands/patch_commands.h"
#include "commands/pickers.h"
#include "store/library.h"
#include "store/patch_bank.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "core/errors.h"
#include "support/screen_console.h"
#include "support/probed_sim_mpu.h"
#include "shell/menu.h"
#include "store/patch_files.h"
#include "support/temp_dir.h"
#include "support/full_disk.h"
#include "support/test_writer.h"

namespace czlib {
namespace {

using testing::bank_file_bytes;
using testing::file_bytes;
using testing::numbered_tone;
using testing::put_file;
using testing::tone_name_text;
using Bytes = std::vector<std::uint8_t>;

// GoogleTest builds this fixture anew for each test, so each one starts with its own directory and
// a console with no keys queued.
struct PatchBankTest : ::testing::Test {
    testing::TempDir dir;
    ScreenConsole console;
};

// A file of many records without writing them all: they read as zero bytes.
void make_bank_of_records(std::uint64_t records) {
    // truncate() needs an existing file, so an empty one is made first. Lengthening it fills the
    // gap with zeros: 40000 records give 5,760,000 bytes without a tone being built.
    put_file(patch_file, {});
    ASSERT_EQ(::truncate(patch_file, static_cast<off_t>(records * tone_size)), 0);
}

TEST_F(PatchBankTest, AMissingFileReadsAsEmptyAndIsCreatedByTheFirstStore) {
    EXPECT_FALSE(read_patch(RecordIndex(0)));
    EXPECT_EQ(record_count(), 0u);
    EXPECT_FALSE(std::filesystem::exists(patch_file)) << "reading creates nothing";

    write_patch(testing::writer(), RecordIndex(0), numbered_tone(1));
    EXPECT_EQ(file_bytes(patch_file), bank_file_bytes(1));
}

TEST_F(PatchBankTest, WritesReplaceOrAppendAndReadsBackWholeRecords) {
    put_file(patch_file, bank_file_bytes(3));
    write_patch(testing::writer(), RecordIndex(1), numbered_tone(20));
    // Index 3 equals the record count, which is the append position. The result is therefore four
    // records, with only bytes 144 to 287, record 2, differing from the plain bank.
    write_patch(testing::writer(), RecordIndex(3), numbered_tone(4));  // just past the last: appends
    Bytes expected = bank_file_bytes(4);
    Tone twenty = numbered_tone(20);
    std::copy(twenty.begin(), twenty.end(), expected.begin() + tone_size);
    EXPECT_EQ(file_bytes(patch_file), expected);

    EXPECT_EQ(read_patch(RecordIndex(3)), numbered_tone(4));
    EXPECT_EQ(record_count(), 4u);
}

TEST_F(PatchBankTest, ARemainderStaysAtTheEndWhenRecordsAreAppended) {
    // Three records and 50 bytes make 482 bytes. The append has to go in at byte 432 and push the
    // 50 bytes back; written at the end of the file, the tone would straddle record boundaries and
    // the remainder would be read as part of a record.
    put_file(patch_file, bank_file_bytes(3, 50));
    write_patch(testing::writer(), RecordIndex(3), numbered_tone(4));
    EXPECT_EQ(file_bytes(patch_file), bank_file_bytes(4, 50));
    write_records(testing::writer(), RecordIndex(4), {numbered_tone(5), numbered_tone(6)});
    EXPECT_EQ(file_bytes(patch_file), bank_file_bytes(6, 50));
    write_patch(testing::writer(), RecordIndex(0), numbered_tone(1));  // a record inside leaves the remainder alone
    EXPECT_EQ(file_bytes(patch_file), bank_file_bytes(6, 50));
}

TEST_F(PatchBankTest, ReadsPastTheWholeRecordsReportNoRecord) {
    put_file(patch_file, bank_file_bytes(2, 50));
    EXPECT_FALSE(read_patch(RecordIndex(2))) << "the remainder is no record";
    EXPECT_FALSE(read_patch(RecordIndex(40)));
    // A negative index reads as no record, just like one past the end, but writing to it throws,
    // since there is no place for the tone to go.
    EXPECT_FALSE(read_patch(RecordIndex(-1)));
    EXPECT_EQ(record_count(), 2u);
    EXPECT_THROW(write_patch(testing::writer(), RecordIndex(-1), Tone{}), FileError);
}

struct BankCase {
    int records;
    std::size_t remainder;
    int bank_index;
    int named_cells;  // cells from the first that show a name
};

class ShowBankTest : public PatchBankTest, public ::testing::WithParamInterface<BankCase> {};

TEST_P(ShowBankTest, NamesWholeRecordsAndLabelsTheRest) {
    const BankCase& c = GetParam();
    // With no records and no remainder the file is not made at all, so that case tests a missing
    // bank and not an empty one.
    if (c.records > 0 || c.remainder > 0) put_file(patch_file, bank_file_bytes(c.records, c.remainder));
    console.print("old screen");
    // The return value is the length of the file in bytes, remainder included, whichever bank is
    // shown: 3 records and 50 bytes give 482.
    EXPECT_EQ(show_bank(console, c.bank_index), c.records * tone_size + c.remainder);
    EXPECT_EQ(console.row(1), "List of Patches on Disk from Bank #" + std::to_string(c.bank_index + 1) + ":");
    for (int i = 0; i < 64; ++i) {
        int number = c.bank_index * 64 + i + 1;
        std::string label = (number < 10 ? "#0" : "#") + std::to_string(number) + ": ";
        // The 64 cells run down columns of 22 rows, each 26 characters wide, starting on row 2.
        // Cell 21 is at column 1, row 23; cell 22 at column 27, row 2; cell 63 at column 53, row
        // 21. Columns count from 1, hence the column - 1 for substr().
        int column = 1 + 26 * (i / 22);
        std::string cell = console.row(2 + i % 22).substr(column - 1, 26);
        std::string expected = label + (i < c.named_cells ? tone_name_text(numbered_tone(number)) : "");
        // Names are padded to 16 characters and cells to 26, so trailing spaces are cut from both
        // sides before comparing. An all-blank cell becomes empty, because npos + 1 wraps to 0.
        expected.erase(expected.find_last_not_of(' ') + 1);
        cell.erase(cell.find_last_not_of(' ') + 1);
        EXPECT_EQ(cell, expected) << "cell " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Banks, ShowBankTest,
                         ::testing::Values(BankCase{70, 0, 1, 6},    // records 65-70 of bank 2
                                           BankCase{70, 0, 0, 64},
                                           BankCase{3, 50, 0, 3},    // the remainder shows no name
                                           BankCase{0, 0, 0, 0},     // missing file
                                           BankCase{0, 100, 0, 0},   // only a remainder
                                           BankCase{64, 0, 1, 0},    // a bank past the end
                                           BankCase{128, 0, 31, 0}));

TEST_F(PatchBankTest, NamesShowTheirBytesWithoutActingOnThem) {
    Tone tone = numbered_tone(1);
    // Exactly 16 bytes with the zero byte counted, so the copy takes name_length bytes and leaves
    // out the literal's own terminator. G is the last of them and shows whether the bytes before
    // it each took one cell.
    const char name[] = "A\nB\rC\bD\x1b[2JE\tF\0G";
    std::copy(name, name + name_length, tone.begin() + name_offset);
    put_file(patch_file, Bytes(tone.begin(), tone.end()));
    show_bank(console, 0);
    EXPECT_EQ(console.screen().cells().at(6 + 15, 2), 'G') << "the 16 bytes fill 16 cells after the label";
    EXPECT_EQ(console.screen().cells().at(6 + 1, 2), '\n');
    // The next label still stands at the start of its row, so the newline, carriage return and
    // clear-screen sequence in the name moved and erased nothing.
    EXPECT_EQ(console.row(3).substr(0, 5), "#02: ");
}

struct DialogueCase {
    const char* what;
    int records;
    bool allow_new;
    std::vector<std::string> lines;  // every line is taken; only the last answer counts
    std::int16_t expected;
    std::string prompt_row;  // row 24 at the end
};

class ChooseDiskPatchTest : public PatchBankTest, public ::testing::WithParamInterface<DialogueCase> {};

const std::string bank_prompt = "Choose which disk bank to look at (1-32) or (0) to quit :";
std::string record_prompt(int n) {
    return "Choose a CZ patch to use (1-" + std::to_string(n) + ") or (0) to change disk banks or quit : ";
}

TEST_P(ChooseDiskPatchTest, OffersTheRightRecords) {
    const DialogueCase& c = GetParam();
    if (c.records > 0) make_bank_of_records(static_cast<std::uint64_t>(c.records));
    for (const auto& line : c.lines) console.type_line(line);
    EXPECT_EQ(choose_disk_patch(console, c.allow_new), c.expected) << c.what;
    // The lines are all queued before the call. Had an earlier answer been accepted, the dialogue
    // would have returned with keys unread, so an empty queue proves that each wrong answer was
    // turned down.
    EXPECT_EQ(console.keys_left(), 0u) << c.what << ": an answer before the last was accepted";
    EXPECT_EQ(console.row(24), c.prompt_row) << c.what;
}

// With 3 records and allow_new, 5 is refused and 4 names the new record. Answering 0 leads to the
// bank prompt, and once a bank is picked there, even bank 1, the limit falls back to 3. The result
// is a 16-bit number, so the limit stops at 32767 even when the file holds 40000 records or a new
// one would be number 32768.
INSTANTIATE_TEST_SUITE_P(
    Dialogues, ChooseDiskPatchTest,
    ::testing::Values(
        DialogueCase{"new record offered", 3, true, {"5", "4"}, 4, record_prompt(4) + "4"},
        DialogueCase{"no new record once a bank is chosen", 3, true, {"0", "2", "4", "3"}, 3, record_prompt(3) + "3"},
        DialogueCase{"bank 1 counts as chosen", 3, true, {"0", "1", "4", "2"}, 2, record_prompt(3) + "2"},
        DialogueCase{"existing records only", 3, false, {"4", "1"}, 1, record_prompt(3) + "1"},
        DialogueCase{"the empty file takes only 0", 0, false, {"1", "0", "0"}, 0, bank_prompt + " 0"},
        DialogueCase{"a new first record", 0, true, {"1"}, 1, record_prompt(1) + "1"},
        DialogueCase{"the bank prompt takes 1-32", 3, false, {"0", "33", "0"}, 0, bank_prompt + " 0"},
        DialogueCase{"records across the whole file", 200, false, {"0", "3", "200"}, 200, record_prompt(200) + "200"},
        DialogueCase{"32767 records and a new one", 32767, true, {"32767"}, 32767, record_prompt(32767) + "32767"},
        DialogueCase{"more records than 16 bits count", 40000, false, {"32768", "32767"}, 32767,
                     record_prompt(32767) + "32767"}));

TEST_F(PatchBankTest, AChangeMakesTheBackupTheFileAsItWas) {
    put_file(patch_file, bank_file_bytes(3, 50));
    put_file(patch_backup_file, bank_file_bytes(9));
    write_patch(testing::writer(), RecordIndex(1), numbered_tone(40));
    EXPECT_EQ(file_bytes(patch_backup_file), bank_file_bytes(3, 50));

    // With the bank gone there is nothing to back up. The backup must still hold the three records
    // saved by the first write, not be emptied or removed.
    std::filesystem::remove(patch_file);
    write_patch(testing::writer(), RecordIndex(0), numbered_tone(41));
    EXPECT_EQ(file_bytes(patch_backup_file), bank_file_bytes(3, 50)) << "a missing bank makes no backup and keeps the old one";
}

struct DeleteCase {
    int records;
    std::size_t remainder;
    int deleted;
    std::size_t length_after;
};

// Each case gives the bank before the deletion, the record number as typed, counting from 1, and
// the file length expected afterwards.
class DeletePatchTest : public PatchBankTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeletePatchTest, LeavesTheRightBytesAndTheBackup) {
    const DeleteCase& c = GetParam();
    Bytes before = bank_file_bytes(c.records, c.remainder);
    put_file(patch_file, before);
    console.type_line(std::to_string(c.deleted));
    delete_patch(console);

    // The last record is cut off and a remainder after it stays whole; any other record is emptied.
    Bytes expected = bank_file_bytes(c.deleted == c.records ? c.records - 1 : c.records, c.remainder);
    // Emptying keeps the length, so the records behind it keep their numbers. Deleting record 2
    // zeroes bytes 144 to 287; deleting record 3 of 3 with a remainder of 50 instead shortens the
    // file from 482 to 338 bytes.
    if (c.deleted < c.records) std::fill_n(expected.begin() + (c.deleted - 1) * tone_size, tone_size, 0);
    EXPECT_EQ(file_bytes(patch_file), expected);
    EXPECT_EQ(file_bytes(patch_file).size(), c.length_after);
    EXPECT_EQ(file_bytes(patch_backup_file), before);
}

INSTANTIATE_TEST_SUITE_P(Deletions, DeletePatchTest,
                         ::testing::Values(DeleteCase{3, 0, 3, 288},    // the last record is cut off
                                           DeleteCase{3, 0, 2, 432},    // a middle one is emptied
                                           DeleteCase{3, 0, 1, 432},
                                           DeleteCase{3, 50, 3, 338},   // the remainder stays after record 2
                                           DeleteCase{3, 50, 2, 482},
                                           DeleteCase{1, 0, 1, 0},
                                           DeleteCase{1, 50, 1, 50}));

// Library entries keep their record numbers: a delete of a record they hold
// says which first and waits for Y, since the entries would then name an
// emptied slot or, after the last record's delete, the next tone appended.
TEST_F(PatchBankTest, DeletingARecordALibraryHoldsSaysWhichEntriesAndAsksFirst) {
    struct Case {
        const char* record;
        const char* answer;
        bool deleted;
        const char* says;
    };
    // Record 3 is the last and would be cut off, so its entries would name the next tone appended;
    // record 2 would stay as an emptied slot, and the warning differs accordingly. In "xy" the x
    // is passed over and the small y accepted.
    const Case cases[] = {
        {"3", "n", false,
         "Record 3 is in library 1 (memories 1-2) and library 3 (memory 5): deleted, those entries would name the next "
         "tone appended. Delete it (Y/N)?"},
        {"3", "xy", true, nullptr},
        {"2", "Y", true, "Record 2 is in library 3 (memory 8): deleted, that entry would name an emptied slot. Delete it (Y/N)?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.record) + " " + c.answer);
        put_file(patch_file, bank_file_bytes(3));
        Library first{}, third{};
        // Entries hold record numbers counting from 1, while the array index is the memory less
        // one: third[4] is memory 5. The 0 and 2 passed to write_library() are likewise libraries
        // 1 and 3.
        first[0] = first[1] = 3;
        third[4] = 3;
        third[7] = 2;
        {
            // The writer lives only inside this block, so it is gone before delete_patch(), which
            // is handed none, runs.
            CollectionWriter writer = testing::writer();
            write_library(writer, 0, first);
            write_library(writer, 2, third);
        }
        ScreenConsole screen;
        screen.type_line(c.record);
        screen.type(c.answer);
        delete_patch(screen);
        if (c.says) {
            // The question is longer than one row. It breaks at a space, which is put back here to
            // compare the whole sentence.
            EXPECT_EQ(screen.row(24) + " " + screen.row(25), c.says);
        }
        EXPECT_EQ(file_bytes(patch_file) != bank_file_bytes(3), c.deleted);
        EXPECT_EQ(screen.keys_left(), 0u);
    }
}

TEST_F(PatchBankTest, DeletingARecordNoLibraryHoldsAsksNothing) {
    put_file(patch_file, bank_file_bytes(3));
    Library entries{};
    entries[0] = 1;
    write_library(testing::writer(), 0, entries);
    // Only the record number is queued. A question would find no key to answer it, and the record
    // is expected to be emptied regardless.
    console.type_line("2");
    delete_patch(console);
    Bytes emptied = bank_file_bytes(3);
    std::fill_n(emptied.begin() + tone_size, tone_size, 0);
    EXPECT_EQ(file_bytes(patch_file), emptied);
    EXPECT_EQ(console.keys_left(), 0u);
}

TEST_F(PatchBankTest, DeletingNothingChangesNothing) {
    put_file(patch_file, bank_file_bytes(3));
    // The first 0 leaves the record prompt for the bank prompt, and the second quits there.
    // Without a change, no backup may appear either.
    console.type_line("0");
    console.type_line("0");
    delete_patch(console);
    EXPECT_EQ(file_bytes(patch_file), bank_file_bytes(3));
    EXPECT_FALSE(std::filesystem::exists(patch_backup_file));
}

// The disk is full after 100 bytes: the new bank does not fit, and the
// change stops before its backup is made.
struct FullDiskTest : PatchBankTest {
    void SetUp() override {
        // The bank of 432 bytes has to be written before the limit of 100 bytes begins, which is
        // why the limit sits in an optional and is not set up with the fixture. TearDown() lifts
        // it before the temporary directory is destroyed.
        put_file(patch_file, bank_file_bytes(3));
        full.emplace(100);
    }
    void TearDown() override { full.reset(); }
    std::optional<testing::FullDisk> full;
};

TEST_F(FullDiskTest, StopsTheDeletionAndSaysWhy) {
    // Record 3 would be cut off and record 2 emptied, so both ways of deleting meet the limit: the
    // new banks would take 288 and 432 bytes.
    for (const char* record : {"3", "2"}) {
        console.type_line(record);
        try {
            delete_patch(console);
            ADD_FAILURE() << "deleting record " << record << " on a full disk";
        } catch (const FileError& failure) {
            EXPECT_STREQ(failure.what(), "CZPATCH.DAT: cannot write: File too large; the bank is as it was");
        }
        EXPECT_EQ(file_bytes(patch_file), bank_file_bytes(3));
        EXPECT_FALSE(std::filesystem::exists(patch_backup_file)) << "a failed change made a backup";
    }
}

TEST_F(PatchBankTest, ADirectoryInPlaceOfTheBankFailsEveryOperation) {
    std::filesystem::create_directory(patch_file);
    Tone tone;
    // Each operation must throw a FileError whose text starts with the bank's name; rfind() with
    // position 0 matches only at the start. A directory must not pass for a missing bank, which
    // would read as empty.
    auto fails_naming_the_bank = [](auto operation) {
        try {
            operation();
            ADD_FAILURE() << "no failure";
        } catch (const FileError& failure) {
            EXPECT_EQ(std::string(failure.what()).rfind("CZPATCH.DAT: ", 0), 0u) << failure.what();
            EXPECT_NE(std::string(failure.what()).find("directory"), std::string::npos) << failure.what();
        }
    };
    fails_naming_the_bank([&] { (void)read_patch(RecordIndex(0)); });
    fails_naming_the_bank([&] { write_patch(testing::writer(), RecordIndex(0), tone); });
    fails_naming_the_bank([&] { show_bank(console, 0); });
    fails_naming_the_bank([&] { delete_record(testing::writer(), RecordIndex(0)); });
}

}  // namespace
}  // namespace czlib
