/*
 * Runs the commands behind choice 1, which stores a tone of the instrument in the bank file, and
 * choice 2, which sends a record of the bank to the instrument, along with the deletion of a
 * record. A command runs its whole dialogue in one call, so a test queues the keys first, then
 * calls it and compares files, simulated memories, the name table and the screen. Keys meant for
 * after a download are queued separately with type_after_transfer. Other tests bring in a second
 * czlib at a chosen moment, to check that a command works from the bank as it is when the change
 * is made.
 */
#include "commands/patch_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "commands/change_lock.h"
#include "commands/command_fixture.h"
#include "link/transfer.h"
#include "core/errors.h"
#include "core/machine.h"
#include "platform/files/files.h"
#include "shell/menu.h"
#include "commands/pickers.h"
#include "store/names_file.h"
#include "store/patch_bank.h"
#include "store/patch_files.h"
#include "support/other_czlib.h"
#include "support/test_writer.h"

namespace czlib {
namespace {

using testing::bank_file_bytes;
using testing::file_bytes;
using testing::numbered_tone;
using testing::put_file;
using testing::tone_name_text;
using Bytes = std::vector<std::uint8_t>;

// Every test starts with a bank of three records and no backup. The base class sets up first;
// tests that need another bank overwrite or remove this one.
struct PatchCommandTest : testing::CommandTest {
    void SetUp() override {
        CommandTest::SetUp();
        put_file(patch_file, bank_file_bytes(3));
    }
    // Builds the bank a store should leave. Records count from 1, so record 4 of a three-record
    // bank starts at 3 * tone_size and lengthens the file by one record. The file is taken by
    // value, which leaves the caller's bytes as they were.
    Bytes with_record(Bytes file, int record, const Tone& tone) {
        std::size_t at = static_cast<std::size_t>(record - 1) * tone_size;
        if (file.size() < at + tone_size) file.resize(at + tone_size);
        std::copy(tone.begin(), tone.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
        return file;
    }
};

struct StoreCase {
    const char* what;
    std::string location_line;
    std::vector<std::string> record_lines;
    int location;  // 1-64
    int record;
};

class GetPatchTest : public PatchCommandTest, public ::testing::WithParamInterface<StoreCase> {};

// The location typed counts from 1 and the simulator's from 0, so memory 5 is cz1.memory(4). The
// backup must equal the bank before the store, which shows that it was made first.
TEST_P(GetPatchTest, StoresTheDownloadedToneAfterABackup) {
    const StoreCase& c = GetParam();
    type_lines({c.location_line});
    type_after_transfer(c.record_lines);
    get_patch_command(machine, channel, names);
    EXPECT_EQ(console.keys_left(), 0u);
    EXPECT_EQ(file_bytes(patch_file), with_record(bank_file_bytes(3), c.record, cz1.memory(c.location - 1))) << c.what;
    EXPECT_EQ(file_bytes(patch_backup_file), bank_file_bytes(3)) << c.what;
    EXPECT_EQ(cz1.counts().downloads, 1);
}

// With three records in the bank, 4 is the new one. In the last case a 0 leaves the record list to
// change disk banks, and only the final 3 chooses where the tone goes.
INSTANTIATE_TEST_SUITE_P(Stores, GetPatchTest,
                         ::testing::Values(StoreCase{"a new record", "5", {"4"}, 5, 4},
                                           StoreCase{"over record 2", "64", {"2"}, 64, 2},
                                           StoreCase{"chosen after browsing", "1", {"0", "1", "0", "2", "3"}, 1, 3}));

// Without a bank there is nothing to back up, yet the backup file is still created, empty.
TEST_F(PatchCommandTest, TheFirstStoreCreatesTheBank) {
    std::filesystem::remove(patch_file);
    type_lines({"9"});
    type_after_transfer({"1"});
    get_patch_command(machine, channel, names);
    EXPECT_EQ(file_bytes(patch_file), with_record({}, 1, cz1.memory(8)));
    EXPECT_EQ(file_bytes(patch_backup_file), Bytes{});
}

// The keys run out at the prompt under test, so InputEnded leaves the command with that prompt
// still on the screen. Choice 1 offers 1-4 for a bank of three, as the fourth is the new record.
TEST_F(PatchCommandTest, TheDialoguesShowTheirPrompts) {
    type_lines({"5"});
    EXPECT_THROW(get_patch_command(machine, channel, names), InputEnded);
    EXPECT_EQ(console.row(1), "List of Patches on Disk from Bank #1:") << "the download comes before the disk dialogue";
    EXPECT_EQ(console.row(24), "Choose a CZ patch to use (1-4) or (0) to change disk banks or quit :");

    type_lines({"2"});
    EXPECT_THROW(send_patch_command(machine, channel, names), InputEnded);
    EXPECT_EQ(console.row(1), "List of Patches on Disk from Bank #1:") << "the bank stays above the prompt";
    EXPECT_EQ(console.row(24), "What CZ memory location do you want to send to (1-64) or (0) to quit :");
}

// The lines go in before the command starts, and after_download holds those for the disk dialogue
// of choice 1, which opens once the tone has arrived.
struct QuitCase {
    const char* what;
    bool get;  // choice 1, else choice 2
    std::vector<std::string> lines;
    std::vector<std::string> after_download;
    int downloads;
};

class QuitTest : public PatchCommandTest, public ::testing::WithParamInterface<QuitCase> {};

// Quitting at any of these prompts must leave the bank, the instrument and the name table alone,
// and make no backup. For choice 1 the disk dialogue comes after the transfer, so one download has
// already happened there.
TEST_P(QuitTest, ChangesNoFileAndNoMemory) {
    const QuitCase& c = GetParam();
    type_lines(c.lines);
    type_after_transfer(c.after_download);
    if (c.get)
        get_patch_command(machine, channel, names);
    else
        send_patch_command(machine, channel, names);
    EXPECT_EQ(console.keys_left(), 0u) << c.what;
    EXPECT_EQ(cz1.counts().downloads, c.downloads) << c.what;
    // A download has to send a request, so silence can be demanded only where none took place.
    if (c.downloads == 0) {
        EXPECT_TRUE(sim.record().sent.empty()) << c.what << ": no MIDI traffic";
    }
    EXPECT_EQ(cz1.counts().uploads, 0) << c.what;
    EXPECT_EQ(file_bytes(patch_file), bank_file_bytes(3)) << c.what;
    EXPECT_FALSE(std::filesystem::exists(patch_backup_file)) << c.what;
    EXPECT_EQ(names, NameTable{}) << c.what;
}

// Leaving the disk dialogue takes two zeros: the first leaves the record list, the second quits
// the choice of a bank.
INSTANTIATE_TEST_SUITE_P(Quits, QuitTest,
                         ::testing::Values(QuitCase{"choice 1, memory prompt", true, {"0"}, {}, 0},
                                           QuitCase{"choice 1, disk dialogue", true, {"3"}, {"0", "0"}, 1},
                                           QuitCase{"choice 2, disk dialogue", false, {"0", "0"}, {}, 0},
                                           QuitCase{"choice 2, memory prompt", false, {"2", "0"}, {}, 0}));

// Both commands get the same name table, and the list of choice 1 shows the name that choice 2 put
// there, without a new scan. Memory 7 stands on row 8, below the title, and 21 characters are its
// label and name.
TEST_F(PatchCommandTest, ASentToneShowsItsNameInTheListOfChoiceOne) {
    type_lines({"2", "7"});
    send_patch_command(machine, channel, names);
    EXPECT_EQ(cz1.memory(6), numbered_tone(2));
    EXPECT_EQ(cz1.counts().uploads, 1);

    type_lines({"0"});
    get_patch_command(machine, channel, names);
    EXPECT_EQ(console.row(1), "Patches in the memory of the CZ-1:");
    EXPECT_EQ(console.row(8).substr(0, 21), "#07: " + tone_name_text(numbered_tone(2)));
}

// What the memory held goes into the bank first, unasked; sending into it
// again replaces a tone the bank holds, and nothing is added.
TEST_F(PatchCommandTest, ChoiceTwoKeepsTheToneItReplacesOnce) {
    // Memory 7 is location 6 of the simulator, and its generated tone is in no record. The bank
    // therefore grows from three to four, and the tone is at RecordIndex(3), which counts from 0.
    type_lines({"2", "7"});
    EXPECT_EQ(send_patch_command(machine, channel, names),
              "Record 2 (TONE 2) sent to the CZ-1's memory 7 (A7); CZPATCH.NAM names it. Memory 7 (A7) held " +
                  printable_name(SimCz1::generated_tone(6)) + ", not in the bank: kept as record 4.");
    ASSERT_EQ(record_count(), 4u);
    EXPECT_EQ(read_patch(RecordIndex(3)), SimCz1::generated_tone(6));
    EXPECT_EQ(file_bytes(patch_backup_file), bank_file_bytes(3));
    // The first pass replaces tone 2 with itself and the second replaces it with tone 3. Both
    // times the bank already holds what is lost, so the message has no "held" and the count stays
    // at 4.
    for (const char* record : {"2", "3"}) {
        type_lines({record, "7"});
        EXPECT_EQ(send_patch_command(machine, channel, names).find("held"), std::string::npos) << record;
        EXPECT_EQ(record_count(), 4u) << record;
    }
    EXPECT_EQ(cz1.memory(6), numbered_tone(3));
}

// A directory that refuses a new file is said before choice 1 or 2 reaches the instrument.
TEST_F(PatchCommandTest, ADirectoryThatCannotBeWrittenIsSaidBeforeAnyTransfer) {
    // Reports a refusal at every file step. Permissions on a real directory would not do, since
    // they do not stop a test run as root.
    struct ReadOnly : FileSteps {
        int before(FileStep, const std::string&) override { return EACCES; }
    } read_only;
    try {
        refuse_unwritable_directory(patch_file, "nothing was sent", read_only);
        ADD_FAILURE() << "not refused";
    } catch (const Error& refused) {
        EXPECT_STREQ(refused.what(), "this directory cannot be written: the current directory (Permission denied); nothing was sent");
    }
    // A current directory that has been removed accepts no new file, whoever the user is. The
    // command must find this out before it sends its request.
    const std::filesystem::path gone = std::filesystem::current_path() / "gone";
    std::filesystem::create_directory(gone);
    std::filesystem::current_path(gone);
    std::filesystem::remove(gone);
    type_lines({"5"});
    EXPECT_THROW(get_patch_command(machine, channel, names), Error);
    EXPECT_TRUE(sim.record().sent.empty()) << "no MIDI traffic";
    // Back to a directory that exists, as relative paths and the cleanup may depend on it.
    std::filesystem::current_path(gone.parent_path());
}

// The instrument keeps silent; the user gives up with a key.
TEST_F(PatchCommandTest, ADownloadCutShortStoresNothing) {
    // Nothing answers on the deaf channel, so the download waits until the key arrives. The disk
    // dialogue is never reached, and neither bank nor backup is touched.
    type_lines({"5"});
    console.press_when_idle("x");
    EXPECT_THROW(get_patch_command(machine, deaf_channel, names), TransferCut);
    EXPECT_EQ(console.keys_left(), 0u) << "the key that cut the download is taken";
    EXPECT_EQ(file_bytes(patch_file), bank_file_bytes(3));
    EXPECT_FALSE(std::filesystem::exists(patch_backup_file));
}

// The table may name a tone only once it has reached the instrument; after a cut it must not claim
// one that did not arrive.
TEST_F(PatchCommandTest, AnUploadCutShortLeavesTheNameTable) {
    type_lines({"2", "7"});
    console.press_when_idle("x");
    EXPECT_THROW(send_patch_command(machine, deaf_channel, names), TransferCut);
    EXPECT_EQ(names, NameTable{});
}

TEST_F(PatchCommandTest, AFailedBackupStoresNothing) {
    // Opening /dev/full succeeds and writing to it fails for lack of space, so the backup breaks
    // while it is being written. An unchanged bank shows that the store waits for a complete
    // backup.
    std::filesystem::create_symlink("/dev/full", patch_backup_file);
    type_lines({"5"});
    type_after_transfer({"4"});
    EXPECT_THROW(get_patch_command(machine, channel, names), FileError);
    EXPECT_EQ(file_bytes(patch_file), bank_file_bytes(3));
}

// A directory in the bank's place makes both commands fail with a file error, and choice 2 must do
// so before it changes the instrument.
TEST_F(PatchCommandTest, ABankThatCannotBeOpenedIsReported) {
    std::filesystem::remove(patch_file);
    std::filesystem::create_directory(patch_file);
    type_lines({"5"});
    EXPECT_THROW(get_patch_command(machine, channel, names), FileError);
    EXPECT_THROW(send_patch_command(machine, channel, names), FileError);
    EXPECT_EQ(cz1.counts().uploads, 0);
}

// Another czlib appends record 4 while the record dialogue offers 4 as the
// new record: the tone goes after it, not over it.
TEST_F(PatchCommandTest, ANewRecordGoesAfterWhatAnotherCzlibAppendedMeanwhile) {
    // RecordIndex counts from 0, so index 3 is record 4, the very number the user types below. The
    // other czlib holds back until cue().
    testing::OtherCzlib other([](const CollectionWriter& writer) { write_patch(writer, RecordIndex(3), numbered_tone(40)); }, 0,
                              "CZPATCH.DAT", true);
    type_lines({"5"});
    type_after_transfer({"4"});
    console.when_idle([&] { other.cue(); });  // the dialogue has listed the bank and waits for the record
    // The notice that says so waits for a key that never comes.
    EXPECT_THROW(get_patch_command(machine, channel, names), InputEnded);
    EXPECT_TRUE(other.finish());
    // Record 4 is the other czlib's tone, and record 5 is what memory 5 held.
    EXPECT_EQ(file_bytes(patch_file), with_record(with_record(bank_file_bytes(3), 4, numbered_tone(40)), 5,
                                                  SimCz1::generated_tone(4)));
    EXPECT_EQ(console.row(23) + " " + console.row(24),
              "Another czlib added records meanwhile: the tone is stored as record 5, the new last record.");
}

TEST_F(PatchCommandTest, AKeyGivesUpWaitingForAnotherCzlib) {
    // The other czlib changes nothing but keeps the bank locked. The deletion has its record and
    // waits for the lock, with a notice on the screen, until the key ends the wait; the bank must
    // then be as it was.
    testing::OtherCzlib other([](const CollectionWriter&) {}, 5000);
    type_lines({"2"});
    console.press_when_idle("x");
    try {
        delete_patch(console);
        ADD_FAILURE() << "deleted while another czlib changes the bank";
    } catch (const FileError& failure) {
        EXPECT_EQ(std::string(failure.what()), "CZPATCH.DAT: not changed: another czlib (pid " + std::to_string(other.pid()) +
                                                   ") is still changing CZPATCH.DAT; try again once it is done");
    }
    EXPECT_EQ(console.row(24) + " " + console.row(25), "CZPATCH.DAT is being changed by another czlib (pid " + std::to_string(other.pid()) +
                                                     "); waiting, press a key to give up");
    EXPECT_EQ(file_bytes(patch_file), bank_file_bytes(3));
}

TEST_F(PatchCommandTest, ChoiceTwoWhoseNameCannotBeSavedSaysTheMemoryChanged) {
    cz1.set_memory(6, numbered_tone(1));  // a tone of the bank: nothing is kept
    // Another czlib takes the lock once the tone has gone, before it is named.
    std::optional<testing::OtherCzlib> other;
    // The upload count tells when the tone has arrived, and only then is the names file locked.
    // The test on `other` keeps later status reads from starting a second one.
    sim.on_status_read = [&] {
        if (cz1.counts().uploads >= 1 && !other) other.emplace([](const CollectionWriter&) {}, 5000, "CZPATCH.NAM");
    };
    type_lines({"2", "7"});
    console.press_when_idle("x");
    try {
        send_patch_command(machine, channel, names);
        ADD_FAILURE() << "named the tone while another czlib changes the names";
    } catch (const Error& failure) {
        // The error has to report both halves: the memory has changed for good, and only its name
        // is missing from the file. A plain file error would suggest that nothing had happened.
        EXPECT_EQ(std::string(failure.what()), "Record 2 (TONE 2) sent to the CZ-1's memory 7 (A7); CZPATCH.NAM does not name it: "
                                               "CZPATCH.NAM: not changed: another czlib (pid " + std::to_string(other->pid()) +
                                                   ") is still changing CZPATCH.NAM; try again once it is done");
    }
    EXPECT_EQ(cz1.memory(6), numbered_tone(2));
}

TEST_F(PatchCommandTest, ChoiceTwoRefusesAnEmptiedSlotAndSendsNothing) {
    Bytes bank = bank_file_bytes(3);
    // A record of zeros only is an emptied slot. Record 2 begins one tone_size into the file.
    std::fill_n(bank.begin() + tone_size, tone_size, 0);
    put_file(patch_file, bank);
    type_lines({"2"});
    try {
        send_patch_command(machine, channel, names);
        ADD_FAILURE() << "an emptied slot was offered to a memory";
    } catch (const Error& refusal) {
        EXPECT_EQ(std::string(refusal.what()), "record 2 is an emptied slot: it holds no tone");
    }
    EXPECT_EQ(console.keys_left(), 0u) << "no memory is asked for";
    EXPECT_TRUE(sim.record().sent.empty());
}

// The names file starts full of 'n' while the command's own table is all zeros. Only the 16 bytes
// of memory 7 may change in the file; writing the whole table would wipe out the other 63 names.
TEST_F(PatchCommandTest, ChoiceTwoNamesTheSentToneInTheNamesFileKeepingTheOtherEntries) {
    NameTable stored{};
    std::fill(stored.begin(), stored.end(), static_cast<std::uint8_t>('n'));
    save_names(testing::writer(), stored);
    type_lines({"2", "7"});
    send_patch_command(machine, channel, names);
    std::copy_n(numbered_tone(2).begin() + name_offset, name_length, name_entry(stored, 6).begin());
    NameTable in_file{};
    load_names(in_file);
    EXPECT_EQ(in_file, stored);
}

// A keyboard that, once the `enters`-th Enter has been read, runs `then`:
// what another czlib does between a dialogue and the change it leads to.
class KeysThen : public KeySource {
public:
    KeysThen(KeySource& keys, int enters, std::function<void()> then) : keys_(keys), enters_(enters), then_(std::move(then)) {}
    // The action runs when Enter has been read but not yet handed on, so the dialogue has shown
    // its old view of the bank and the command has not yet acted on the answer. The counter passes
    // 0 only once, so later Enters do not run it again.
    Key read_key() override {
        Key key = keys_.read_key();
        if (key.code == Key::enter && --enters_ == 0) then_();
        return key;
    }
    bool key_waiting() override { return keys_.key_waiting(); }
    void wait_for_key_or(std::span<pollfd> fds, int timeout_ms) override { keys_.wait_for_key_or(fds, timeout_ms); }

private:
    KeySource& keys_;
    int enters_;
    std::function<void()> then_;
};

// Record numbers stop at 32767: choice 1 stores a tone as record 32767 and
// refuses one past it, also when another czlib appended while the record
// dialogue waited.
TEST_F(PatchCommandTest, ChoiceOneStoresUpToRecord32767AndNoFurther) {
    struct Case {
        const char* what;
        int records;            // in the bank when the dialogue lists it
        int appended;           // by another czlib once the record is chosen
        const char* stored_as;  // nullptr: refused
    };
    const Case cases[] = {
        {"the last record number, as the dialogue offered it", 32766, 0, "Record 32767 now holds"},
        {"the last record number, after another czlib appended", 32765, 1, "Record 32767 now holds"},
        {"past it, after another czlib appended", 32766, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sets the number of records without writing thousands of tones: new space reads as zeros.
        // It also cuts off what the previous case added at the end.
        std::filesystem::resize_file(patch_file, static_cast<std::uintmax_t>(c.records) * tone_size);
        // The first Enter ends the memory number and the second the record number, so the append
        // falls between the choice and the store.
        KeysThen keys(console.keys(), 2, [&] {
            if (c.appended) write_records(testing::writer(), RecordIndex(c.records), {numbered_tone(40)});
        });
        // The second console shares the screen and, through the wrapper, the keys of the first, so
        // lines typed for `console` still reach the command.
        Console watched(console.screen(), keys);
        Machine watched_machine{watched, sim};
        type_lines({"5"});
        // Where no notice appears the "x" stays unread, and the end of the loop drains it so that
        // it cannot answer a prompt of the next case.
        type_after_transfer({std::to_string(c.records + 1), "x"});  // the record, then a key for the notice
        // With 32765 records the user picks 32766, the other czlib takes it, and the tone moves on
        // to 32767, which is RecordIndex(32766).
        if (c.stored_as) {
            EXPECT_THAT(get_patch_command(watched_machine, channel, names), ::testing::StartsWith(c.stored_as));
            EXPECT_EQ(file_length(patch_file), std::optional<std::uint64_t>(32767 * tone_size));
            EXPECT_EQ(read_patch(RecordIndex(32766)), cz1.memory(4));
        } else {
            // Here the user picks 32767 and the other czlib takes it. The next number would be
            // 32768, so the tone is refused and the length shows only the other's record added.
            try {
                get_patch_command(watched_machine, channel, names);
                ADD_FAILURE() << "record 32768 was stored";
            } catch (const Error& refusal) {
                EXPECT_EQ(std::string(refusal.what()),
                          "CZPATCH.DAT holds 32767 records, the last record number a library can hold; nothing was stored");
            }
            EXPECT_EQ(file_length(patch_file), std::optional<std::uint64_t>(32767 * tone_size));
        }
        while (console.keys_left() > 0) (void)console.read_key();
    }
}

}  // namespace
}  // namespace czlib
