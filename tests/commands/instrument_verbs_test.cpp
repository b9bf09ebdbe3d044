// The verbs that talk to the instrument: send, get, listen, backup, restore
// and browse, each against the simulated CZ-1.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include "commands/instrument_fixture.h"
#include "support/failing_steps.h"
#include "support/line_width.h"
#include "core/exit_status.h"
#include "core/wire.h"
#include "link/transfer.h"
#include "platform/terminal/stdin_keyboard.h"
#include "store/channel_file.h"
#include "store/names_file.h"
#include "store/patch_bank.h"
#include "store/patch_files.h"
#include "support/line_width.h"
#include "support/redirected.h"
#include "support/test_writer.h"

namespace czlib::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using Bytes = std::vector<std::uint8_t>;

// Each line breaks the verb's argument rules in one way: an argument missing, one too many, a
// record that is 0 or no number, or a memory outside 1-64. All are refused from the command line
// alone, so neither the port nor the bank is reached.
TEST_F(InstrumentVerbs, UsageErrorsOpenNoPortAndTouchNothing) {
    put_file(patch_file, bank_file_bytes(3));
    const std::vector<std::vector<std::string>> lines = {
        {"send"}, {"send", "0"}, {"send", "x"}, {"send", "1", "65"}, {"send", "1", "0"}, {"send", "1", "2", "3"},
        {"get"},  {"get", "65"}, {"get", "1", "2"},
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(::testing::PrintToString(line));
        EXPECT_EQ(run(line), exit_status::usage_error);
        // The usage shown must be that of the verb typed, which is why it is built from line[0].
        EXPECT_THAT(err(), HasSubstr("Usage: czlib " + line[0]));
        EXPECT_FALSE(surroundings.sim.in_uart_mode()) << "no port opened";
    }
    EXPECT_EQ(file_bytes(patch_file), bank_file_bytes(3));
    EXPECT_FALSE(std::filesystem::exists(patch_backup_file));
}

// Memories count from 1 on the command line and from 0 in the simulator. Memory 12 is therefore
// memory(11), and its panel name is B4, the fourth of the second group of eight.
TEST_F(InstrumentVerbs, SendToAMemoryStoresTheToneAndNamesIt) {
    put_file(patch_file, bank_file_bytes(3));
    // The table is 64 names of 16 bytes. Filling it with x makes a write to a wrong entry show up
    // in the count below.
    put_file(names_file, Bytes(1024, 'x'));
    ASSERT_EQ(run({"send", "--no-keep", "2", "12"}), exit_status::done) << err();
    EXPECT_EQ(cz1().memory(11), numbered_tone(2));
    // The neighbour must still hold its generated tone, which catches a location that is off by
    // one.
    EXPECT_EQ(cz1().memory(10), SimCz1::generated_tone(10));
    Bytes names = file_bytes(names_file);
    ASSERT_EQ(names.size(), 1024u);
    // Memory 12 has entry 11, so its name takes bytes 176 to 191.
    EXPECT_EQ(tone_name_text(numbered_tone(2)), std::string(names.begin() + 11 * 16, names.begin() + 12 * 16));
    // One entry was renamed, so 63 * 16 = 1008 of the 1024 bytes must still be x.
    EXPECT_EQ(std::count(names.begin(), names.end(), 'x'), 63 * 16);
    EXPECT_EQ(out(), "Record 2 (TONE 2) sent to the CZ-1's memory 12 (B4) on MIDI channel 1;\nCZPATCH.NAM names it.\n");
    EXPECT_FALSE(std::filesystem::exists(patch_backup_file)) << "the bank is only read";
}

// The memory changed even though the name table could not: one report says both.
TEST_F(InstrumentVerbs, ASendWhoseNameCannotBeWrittenSaysTheMemoryChangedAndTheNameDidNot) {
    put_file(patch_file, bank_file_bytes(3));
    put_file(names_file, Bytes(1024, 'x'));
    // Only the write of the name table fails, with EACCES, whose system text is the "Permission
    // denied" looked for below. The bank can still be read and the tone still reaches the
    // instrument.
    testing::FailingSteps unwritable(FileStep::write, names_file, EACCES);
    surroundings.steps = &unwritable;
    EXPECT_EQ(run({"send", "3", "5"}), exit_status::failed);
    EXPECT_EQ(cz1().memory(4), numbered_tone(3));
    EXPECT_EQ(file_bytes(names_file), Bytes(1024, 'x'));
    // The report of a failed run goes to the error stream whole. Standard output stays empty, so a
    // script does not take half a success for a whole one.
    EXPECT_EQ(out(), "");
    // The message is longer than a terminal row and arrives wrapped. Its lines are joined again so
    // that the search does not depend on where they broke.
    const std::string said = testing::joined_lines(err());
    EXPECT_THAT(said, HasSubstr("czlib send: Record 3 (TONE 3) sent to the CZ-1's memory 5 (A5) on MIDI channel 1; CZPATCH.NAM "
                                "does not name it: CZPATCH.NAM: "));
    EXPECT_THAT(said, HasSubstr("Permission denied"));
}

// The tone a memory held goes into the bank before the send replaces it;
// sent again, the memory holds a tone of the bank and nothing is added.
TEST_F(InstrumentVerbs, SendKeepsTheToneItReplacesOnceAndNothingTheBankHolds) {
    put_file(patch_file, bank_file_bytes(3));
    ASSERT_EQ(run({"send", "2", "12"}), exit_status::done) << err();
    EXPECT_EQ(cz1().memory(11), numbered_tone(2));
    EXPECT_EQ(out(), "Record 2 (TONE 2) sent to the CZ-1's memory 12 (B4) on MIDI channel 1;\nCZPATCH.NAM names it. Memory 12 "
                     "(B4) held HARD   STRING 12, not in the bank:\nkept as record 4.\n");
    ASSERT_EQ(record_count(), 4u);
    // RecordIndex counts from 0, so index 3 is the record 4 that the report names. It holds what
    // memory 12 held before the send, generated tone 11.
    EXPECT_EQ(read_patch(RecordIndex(3)), SimCz1::generated_tone(11));
    // The backup must be the bank of three records, as it was before the kept tone was appended.
    EXPECT_EQ(file_bytes(patch_backup_file), bank_file_bytes(3)) << "kept in a change with its backup";

    // Both sends find tone 2 in memory 12: the first because it was sent above, the second because
    // the first sent it again. Tone 2 is record 2 of the bank, so neither has anything to keep.
    for (const char* record : {"2", "3"}) {
        SCOPED_TRACE(record);
        ASSERT_EQ(run({"send", record, "12"}), exit_status::done) << err();
        EXPECT_EQ(record_count(), 4u) << "memory 12 held a tone of the bank";
        // This can hold only because out() gives the output of the latest run; the first run above
        // did say "kept".
        EXPECT_THAT(out(), Not(HasSubstr("kept")));
    }
}

// Without a memory number the tone goes to the edit buffer. No memory is overwritten, so there is
// nothing to name, and no name table may be created for it.
TEST_F(InstrumentVerbs, SendWithoutAMemoryPlaysTheToneInTheEditBuffer) {
    put_file(patch_file, bank_file_bytes(3));
    ASSERT_EQ(run({"send", "3"}), exit_status::done) << err();
    EXPECT_EQ(cz1().edit_buffer(), numbered_tone(3));
    // All 64 memories are compared, since a send to the wrong place could land in any of them.
    for (int location = 0; location < memory_locations; ++location)
        EXPECT_EQ(cz1().memory(location), SimCz1::generated_tone(location)) << "memory " << location + 1;
    EXPECT_FALSE(std::filesystem::exists(names_file));
    EXPECT_EQ(out(), "Record 3 (TONE 3) sent to the edit buffer of the CZ-1 on MIDI channel 1; no\nmemory and no name changed.\n");
}

TEST_F(InstrumentVerbs, SendRefusesWhatIsNoTone) {
    Bytes bank = bank_file_bytes(3);
    // Record 2 is the second block of tone_size bytes. A record of zeros counts as an emptied
    // slot: it has a number but holds no tone to send.
    std::fill(bank.begin() + tone_size, bank.begin() + 2 * tone_size, 0);
    put_file(patch_file, bank);
    struct Case {
        const char* record;
        const char* says;
    };
    // Record 4 is the first number past a bank of three; record 2 is inside the bank but emptied.
    // The two are refused with different reasons.
    for (const Case& c : {Case{"4", "there is no record 4: CZPATCH.DAT holds 3 records"},
                          Case{"2", "record 2 is an emptied slot"}}) {
        EXPECT_EQ(run({"send", c.record, "1"}), exit_status::failed);
        EXPECT_THAT(err(), HasSubstr(c.says));
    }
    // The record is checked before the transfer, so a refusal leaves memory 1 and its name as they
    // were.
    EXPECT_EQ(cz1().counts().uploads, 0);
    EXPECT_FALSE(std::filesystem::exists(names_file));
}

TEST_F(InstrumentVerbs, GetAppendsOneMemoryAfterABackup) {
    put_file(patch_file, bank_file_bytes(3));
    // Channel counts from 0 and the reports from 1, so Channel(0) is the MIDI channel 1 of the
    // line expected below.
    write_channel(testing::writer(), Channel(0));
    ASSERT_EQ(run({"get", "9"}), exit_status::done) << err();
    // The backup equals the old bank of three records, so it was taken before the append.
    EXPECT_EQ(file_bytes(patch_backup_file), bank_file_bytes(3));
    ASSERT_EQ(record_count(), 4u);
    // Memory 9 is location 8 in the simulator, and the tone lands after the three records already
    // there, at index 3.
    EXPECT_EQ(read_patch(RecordIndex(3)), SimCz1::generated_tone(8));
    EXPECT_EQ(out(), "    4  WARM   STRING 09  from memory 9 (B1) of the CZ-1 on MIDI channel 1\n");
}

// --- listen -----------------------------------------------------------------

// The instrument offers each of `tones` in turn, as a person choosing them
// on its panel does, whenever it is between exchanges once the interface
// is in UART mode.
void offer_from_the_panel(InstrumentSurroundings& surroundings, std::vector<Tone> tones) {
    // The hook keeps its own copy of the tones and its place among them, so both outlast this
    // call. The surroundings are held by reference and must live as long as the hook does.
    surroundings.sim.on_status_read = [&surroundings, tones, next = std::size_t{0}]() mutable {
        // The first test also keeps the index below within the tones. The other two wait: bytes
        // that arrived before UART mode, or in the middle of another exchange, would not be read
        // as an offer.
        if (next == tones.size() || !surroundings.sim.in_uart_mode() || !surroundings.cz1.idle()) return;
        // The place moves on before the offer is made, so each tone gets one try; one the
        // instrument declines to offer is not tried again.
        surroundings.cz1.set_edit_buffer(tones[next++]);
        std::vector<std::uint8_t> offer;
        if (surroundings.cz1.offer_panel_tone(offer)) surroundings.sim.arrive(offer);
    };
}

TEST_F(InstrumentVerbs, ListenAppendsEachOfferedToneAndNamesDuplicates) {
    put_file(patch_file, bank_file_bytes(3));
    // Tones 7 and 8 are new to a bank of tones 1-3. Tone 2 is in it from the start, and the second
    // 7 is a duplicate only of the record this same run added, so a listen has to compare with its
    // own additions too.
    offer_from_the_panel(surroundings, {numbered_tone(7), numbered_tone(2), numbered_tone(8), numbered_tone(7)});
    // The q ends the listen. It is pressed only once things are idle, so that it does not cut off
    // offers still to come.
    surroundings.keyboard.press_when_idle("q");
    ASSERT_EQ(run({"listen"}), exit_status::done) << err();

    EXPECT_EQ(file_bytes(patch_backup_file), bank_file_bytes(3));
    ASSERT_EQ(record_count(), 5u);
    EXPECT_EQ(read_patch(RecordIndex(3)), numbered_tone(7));
    EXPECT_EQ(read_patch(RecordIndex(4)), numbered_tone(8));
    EXPECT_EQ(out(), "    4  TONE 7\n"
                     "    =  TONE 2            already record 2\n"
                     "    5  TONE 8\n"
                     "    =  TONE 7            already record 4\n"
                     "2 tones added to CZPATCH.DAT as records 4-5; 2 were already there.\n");
    // Duplicates are taken like the rest: the exchange with the instrument is completed for all
    // four offers, and only the bank's side differs.
    EXPECT_EQ(cz1().counts().offers_taken, 4);
    EXPECT_THAT(err(), HasSubstr("Listening for the tones the CZ-1 sends on MIDI channel 1 through sim"));
    EXPECT_THAT(testing::lines_wider_than(err()), IsEmpty());
}

// The CZ-1 listens on channel 1 and sends on channel 3.
TEST_F(InstrumentVerbs, AnswersOnAnotherChannelAreTakenAndTheChannelSaidOnceARun) {
    // This setting counts channels from 1, as the message does: 3 here is "channel 3" there.
    cz1().settings().transmit_channel = 3;
    struct Case {
        std::vector<std::string> line;
        int downloads;
    };
    // One memory and then all 64 are fetched. The message must come once in either run, not once
    // for each answer.
    for (const Case& c : {Case{{"get", "9"}, 1}, Case{{"pull"}, 64}}) {
        SCOPED_TRACE(c.line.front());
        // The counter runs on through the whole test, so each case is measured from its own start.
        const int before = cz1().counts().downloads;
        ASSERT_EQ(run(c.line), exit_status::done) << err();
        EXPECT_EQ(cz1().counts().downloads - before, c.downloads);
        const std::string said = "czlib " + c.line.front() + ": the CZ-1 answered on channel 3\n";
        EXPECT_THAT(err(), HasSubstr(said));
        // Searching from the front and from the back finds the same place only if the text occurs
        // once. Both would also agree if it were absent, which the line before rules out.
        EXPECT_EQ(err().find(said), err().rfind(said)) << "once";
    }
    // A send must accept the instrument's replies on the other channel as well, or it would end
    // without an answer.
    ASSERT_EQ(run({"send", "1"}), exit_status::done) << err();
    EXPECT_EQ(cz1().edit_buffer(), read_patch(RecordIndex(0)));

    // With the setting at 0 the answers no longer come on a different channel, so the message must
    // go away. The check below relies on err() holding the latest run only.
    cz1().settings().transmit_channel = 0;
    ASSERT_EQ(run({"get", "9"}), exit_status::done) << err();
    EXPECT_THAT(err(), Not(HasSubstr("answered on channel")));
}

TEST_F(InstrumentVerbs, ListenTakesOffersOnAnotherChannelAndSaysWhichOnce) {
    put_file(patch_file, bank_file_bytes(3));
    cz1().settings().transmit_channel = 3;
    // Two offers are needed here: with one, a message repeated for each offer would look the same
    // as a message given once.
    offer_from_the_panel(surroundings, {numbered_tone(7), numbered_tone(8)});
    surroundings.keyboard.press_when_idle("q");
    ASSERT_EQ(run({"listen"}), exit_status::done) << err();
    EXPECT_EQ(out(), "    4  TONE 7\n"
                     "    5  TONE 8\n"
                     "2 tones added to CZPATCH.DAT as records 4-5.\n");
    const std::string said = "czlib listen: the CZ-1 offers its tones on channel 3\n";
    EXPECT_THAT(err(), HasSubstr(said));
    EXPECT_EQ(err().find(said), err().rfind(said)) << "once";
}

TEST_F(InstrumentVerbs, CtrlCEndsListenWithASummary) {
    put_file(patch_file, bank_file_bytes(3));
    StdinKeyboard keyboard;  // standard input is no terminal here: it takes the signals only
    // The interrupt raised below is a real SIGINT to this process. The keyboard has to have taken
    // the signal by then, or its default action would end the test program.
    surroundings.signal_keyboard = &keyboard;
    offer_from_the_panel(surroundings, {numbered_tone(7)});
    // The panel's hook is copied before it is replaced, because the assignment below destroys the
    // original. The new hook calls the copy first, so the offer still happens.
    auto offering = surroundings.sim.on_status_read;
    surroundings.sim.on_status_read = [&, raised = false]() mutable {
        offering();
        // The interrupt waits until the offer has been taken and the exchange is over, so the tone
        // is complete when the listen ends. The flag keeps it to one signal, although status reads
        // go on.
        if (cz1().counts().offers_taken == 1 && cz1().idle() && !raised) raised = ::raise(SIGINT) == 0;
    };
    // An end by Ctrl-C is reported as a shell reports it, 128 plus the signal number, which gives
    // 130. The tone taken before it stays in the bank.
    EXPECT_EQ(run({"listen"}), 128 + SIGINT);
    EXPECT_EQ(out(), "    4  TONE 7\n1 tone added to CZPATCH.DAT as record 4.\n");
    EXPECT_EQ(read_patch(RecordIndex(3)), numbered_tone(7));
}

TEST_F(InstrumentVerbs, ListenWithNothingNewWritesNothing) {
    put_file(patch_file, bank_file_bytes(3));
    offer_from_the_panel(surroundings, {numbered_tone(1)});
    surroundings.keyboard.press_when_idle("q");
    ASSERT_EQ(run({"listen"}), exit_status::done) << err();
    EXPECT_EQ(file_bytes(patch_file), bank_file_bytes(3));
    // The backup belongs to a change of the bank. With only a duplicate offered there is no
    // change, so an older backup would not be replaced either.
    EXPECT_FALSE(std::filesystem::exists(patch_backup_file));
    EXPECT_THAT(out(), HasSubstr("No tone added to CZPATCH.DAT; 1 was already there.\n"));
}

// --- backup and restore -------------------------------------------------------

OperationMemory numbered_operation_memory(int number) {
    OperationMemory memory{};
    // The cast keeps the low eight bits: number 200 starts at 600, stored as 88, and number 1
    // starts at 3. Numbers less than 256 apart give different contents, so the fills used here can
    // be told apart.
    for (std::size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<std::uint8_t>(number * 3 + i);
    return memory;
}

// A copy of what the instrument holds, both lists in order of location. The defaulted comparison
// makes two of them equal only if every tone and every operation memory matches.
struct WholeInstrument {
    std::vector<Tone> tones;
    std::vector<OperationMemory> operation_memories;
    bool operator==(const WholeInstrument&) const = default;
};

WholeInstrument contents_of(const SimCz1& cz1) {
    WholeInstrument whole;
    for (int location = 0; location < memory_locations; ++location) {
        whole.tones.push_back(cz1.memory(location));
        whole.operation_memories.push_back(cz1.operation_memory(location));
    }
    return whole;
}

// Fills the instrument with tones and operation memories numbered from `first`.
void fill(InstrumentSurroundings& surroundings, int first) {
    // The tones are put straight into the simulator, but the operation memories go through a real
    // transfer. Each fill therefore adds 64 to the instrument's upload count, and tests that stop
    // at a given count have to allow for it.
    Machine machine = surroundings.connect();
    for (int location = 0; location < memory_locations; ++location) {
        surroundings.cz1.set_memory(location, numbered_tone(first + location));
        cz_send_operation_memory(machine, 0, static_cast<std::int16_t>(location), numbered_operation_memory(first + location));
    }
}

TEST_F(InstrumentVerbs, BackupThenRestoreLeavesTheInstrumentAsItWasBackedUp) {
    fill(surroundings, 1);
    // This is a copy, so the second fill below does not change it.
    const WholeInstrument backed_up = contents_of(cz1());
    ASSERT_EQ(run({"backup", "whole.syx"}), exit_status::done) << err();
    EXPECT_EQ(out(), "The 64 tones and 64 operation memories of the CZ-1 on MIDI channel 1 written to\n"
                     "whole.syx (22016 bytes: tones A1-H8, then operation memories 1-64).\n");
    const Bytes image = file_bytes("whole.syx");
    // A tone message takes 296 bytes and an operation memory message 48: 64 * 296 + 64 * 48 =
    // 18944 + 3072 = 22016.
    ASSERT_EQ(image.size(), 22016u);
    EXPECT_EQ(Bytes(image.begin(), image.begin() + 7), (Bytes{0xF0, 0x44, 0x00, 0x00, 0x70, 0x21, 0x00}));
    // The seventh byte of a message is its location, counted from 0: 0x3F is 63, tone H8. The
    // sixth byte is 0x21 for tones and 0x22 for operation memories, which start at offset 18944.
    EXPECT_EQ(Bytes(image.begin() + 63 * 296, image.begin() + 63 * 296 + 7), (Bytes{0xF0, 0x44, 0x00, 0x00, 0x70, 0x21, 0x3F}));
    EXPECT_EQ(Bytes(image.begin() + 64 * 296, image.begin() + 64 * 296 + 7), (Bytes{0xF0, 0x44, 0x00, 0x00, 0x70, 0x22, 0x00}));
    // The first operation memory message ends at its 48th byte with F7, the end mark of a MIDI
    // system exclusive message.
    EXPECT_EQ(image[64 * 296 + 47], 0xF7);
    EXPECT_EQ(image.back(), 0xF7);
    EXPECT_THAT(err(), HasSubstr("Backing up [################################] 128/128\n"));
    // A finished backup leaves only the file that was asked for, with no partial one beside it.
    EXPECT_FALSE(std::filesystem::exists("whole.syx.part"));

    fill(surroundings, 200);
    // If the second fill left the same contents, the restore below would pass without doing
    // anything.
    ASSERT_NE(contents_of(cz1()), backed_up);
    surroundings.out_into_a_pipe();  // the closing line read by a script
    ASSERT_EQ(run({"restore", "--yes", "--no-keep", "whole.syx"}), exit_status::done) << err();
    EXPECT_EQ(contents_of(cz1()), backed_up);
    // Into a pipe the report is one unbroken line, while the backup's report above was wrapped for
    // a terminal.
    EXPECT_EQ(out(), "Restored tones A1-H8, operation memories 1-64 of the CZ-1 on MIDI channel 1 from whole.syx; "
                     "CZPATCH.NAM names the tones.\n");
    // The banner, broken between words to fit 80 columns.
    EXPECT_THAT(err(), HasSubstr("overwrites, on the CZ-1 on MIDI channel 1 through sim, 64\ntone memories and "
                                 "64 operation memories with those of whole.syx"));
    EXPECT_THAT(testing::lines_wider_than(err()), IsEmpty());
    Bytes names = file_bytes(names_file);
    ASSERT_EQ(names.size(), 1024u);
    EXPECT_EQ(std::string(names.begin(), names.begin() + 16), tone_name_text(numbered_tone(1)));
}

// What the verbs say in normal use on a terminal fits a window of 80 columns,
// broken between words: each line of their output and of their errors.
TEST_F(InstrumentVerbs, WhatTheVerbsSayInNormalUseFitsEightyColumns) {
    // The order matters, since the runs share one directory and one instrument. The pull fills the
    // bank that the later verbs read, the exports write the file that is imported, and the backup
    // writes the one restored last.
    const std::vector<std::vector<std::string>> runs = {
        {"pull"},
        {"send", "3", "12"},
        {"send", "3"},
        {"get", "9"},
        {"list"},
        {"list", "--check"},
        {"duplicates"},
        {"names"},
        {"show", "3"},
        {"diff", "3", "4"},
        {"set", "3", "vibrato.depth=150"},
        {"set", "--list", "3"},
        {"set", "3", "name=TUBULAR BELLS"},
        {"set", "--list", "3"},
        {"export", "cz1-favourites.syx", "1-64"},
        {"export", "--model=cz101", "cz101-favourites.syx", "1-3"},
        {"export", "--model=cz101", "--convert", "cz101-favourites.syx", "1-3"},
        {"export", "favourites.syx", "99999"},
        {"import", "cz1-favourites.syx"},
        {"import", "--keep-duplicates", "cz1-favourites.syx"},
        {"import", "the-tones-of-last-summer.syx"},
        {"backup", "whole-cz1-2026-12-31.syx"},
        {"restore", "--yes", "--no-keep", "whole-cz1-2026-12-31.syx"},
    };
    for (const std::vector<std::string>& arguments : runs) {
        std::string line = "czlib";
        for (const std::string& argument : arguments) line += " " + argument;
        // The exit status is left unchecked because not every run can succeed. No run writes
        // the-tones-of-last-summer.syx, for one, and the message about it has to fit the width as
        // well.
        run(arguments);
        EXPECT_THAT(testing::lines_wider_than(out()), IsEmpty()) << line;
        EXPECT_THAT(testing::lines_wider_than(err()), IsEmpty()) << line;
    }
}

// A restore with --yes keeps the memories' tones the bank lacks, unasked;
// once the bank holds them a restore keeps nothing, nor does one with --no-keep.
TEST_F(InstrumentVerbs, RestoreKeepsTheTonesItReplacesThatTheBankLacks) {
    fill(surroundings, 1);
    ASSERT_EQ(run({"backup", "whole.syx"}), exit_status::done) << err();
    // The memories now hold tones 200-263, none of which is among the bank's tones 1-3, so the
    // first restore has all 64 to keep.
    fill(surroundings, 200);
    put_file(patch_file, bank_file_bytes(3));
    ASSERT_EQ(run({"restore", "--yes", "whole.syx"}), exit_status::done) << err();
    EXPECT_THAT(out(), HasSubstr("64 tones the memories held, not in the bank: kept as records 4-67.\n"));
    // 3 records and 64 kept ones make 67. Tone 200 from memory 1 is record 4 and tone 263 from
    // memory 64 is record 67, so they are kept in the order of the memories.
    ASSERT_EQ(record_count(), 67u);
    EXPECT_EQ(read_patch(RecordIndex(3)), numbered_tone(200));
    EXPECT_EQ(read_patch(RecordIndex(66)), numbered_tone(263));
    EXPECT_EQ(cz1().memory(0), numbered_tone(1));

    // Memories 1-3 hold records 1-3; the other 61 are kept this time, none the next.
    ASSERT_EQ(run({"restore", "--yes", "whole.syx"}), exit_status::done) << err();
    EXPECT_THAT(out(), HasSubstr("61 tones the memories held, not in the bank: kept as records 68-128.\n"));
    // After the second restore the bank holds all of tones 1-64, which is what the memories hold,
    // so a third one finds nothing to add.
    ASSERT_EQ(run({"restore", "--yes", "whole.syx"}), exit_status::done) << err();
    EXPECT_THAT(out(), Not(HasSubstr("kept")));
    EXPECT_EQ(record_count(), 128u);

    // Tones 300-363 are in no record, so a restore that kept them would bring the count to 192.
    fill(surroundings, 300);
    ASSERT_EQ(run({"restore", "--yes", "--no-keep", "whole.syx"}), exit_status::done) << err();
    EXPECT_EQ(record_count(), 128u) << "--no-keep keeps nothing";
}

// A directory czlib cannot write is said before any transfer, not after it:
// backup names a target in a directory that does not exist; the others run in
// a directory removed under them (root writes anywhere, so no permission bits).
TEST_F(InstrumentVerbs, ADirectoryThatCannotBeWrittenIsRefusedBeforeAnyTransfer) {
    fill(surroundings, 1);
    ASSERT_EQ(run({"backup", "whole.syx"}), exit_status::done) << err();
    // The path is absolute because the current directory is changed below, where a relative name
    // would no longer find the image. Restore can then fail only for the directory it runs in.
    const std::string image = (directory.path() / "whole.syx").string();
    // The backup above has already downloaded everything once, so the count is compared with this
    // value and not with 0.
    const int downloads = cz1().counts().downloads;
    EXPECT_EQ(run({"backup", "missing/whole.syx"}), exit_status::failed);
    EXPECT_EQ(err(), "czlib backup: this directory cannot be written: missing (No such file or\ndirectory); nothing was "
                     "downloaded\n");
    EXPECT_EQ(cz1().counts().downloads, downloads) << "refused before the first download";

    struct Case {
        std::vector<std::string> verb;
        std::string undone;
    };
    const Case cases[] = {{{"get", "1"}, "nothing was downloaded"}, {{"pull"}, "nothing was downloaded"},
                          {{"restore", "--yes", image}, "nothing was sent"}};
    const std::filesystem::path gone = directory.path() / "gone";
    std::filesystem::create_directory(gone);
    // Entering the directory and then removing it leaves the process in a place where no file can
    // be created, even by root.
    std::filesystem::current_path(gone);
    std::filesystem::remove(gone);
    // The bytes sent are counted here, not the transfers, so that even a request for a tone would
    // be noticed.
    const std::size_t sent = surroundings.sim.record().sent.size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.verb.front());
        EXPECT_EQ(run(c.verb), exit_status::failed);
        // The reason is the system's: the directory is gone.
        std::string said = err();
        std::replace(said.begin(), said.end() - 1, '\n', ' ');  // as one line, whatever the wrapping
        // A search from the back that may start only at position 0 is a test of how the text
        // begins.
        EXPECT_EQ(said.rfind("czlib " + c.verb.front() + ": this directory cannot be written: the current directory (", 0), 0u) << said;
        EXPECT_THAT(said, HasSubstr("); " + c.undone + "\n"));
    }
    EXPECT_EQ(surroundings.sim.record().sent.size(), sent) << "nothing went to the instrument";
    // The test goes back to a directory that exists, since relative paths do not work from the
    // removed one.
    std::filesystem::current_path(directory.path());
}

TEST_F(InstrumentVerbs, RestoreAsksOnATerminalAndRefusesWithoutOne) {
    fill(surroundings, 1);
    ASSERT_EQ(run({"backup", "whole.syx"}), exit_status::done) << err();
    fill(surroundings, 200);
    const WholeInstrument before = contents_of(cz1());

    // Without --yes and without a terminal there is no way to get consent, so this is an error of
    // usage and the instrument is left alone.
    EXPECT_EQ(run({"restore", "whole.syx"}), exit_status::usage_error);
    EXPECT_THAT(err(), HasSubstr("give --yes when there is\nno terminal to ask on"));
    surroundings.input_terminal = true;
    surroundings.keyboard.type("n");
    // Answering no is a normal end, not a failure, and the question about keeping the tones is not
    // reached: one key is enough.
    EXPECT_EQ(run({"restore", "whole.syx"}), exit_status::done);
    EXPECT_THAT(err(), HasSubstr("Overwrite them? (y/N) n\n"));
    EXPECT_EQ(out(), "Nothing was sent.\n");
    EXPECT_EQ(contents_of(cz1()), before);

    // The y answers the question about overwriting and the n the one about keeping, in that order.
    surroundings.keyboard.type("yn");  // overwrite, without keeping the tones replaced
    EXPECT_EQ(run({"restore", "whole.syx"}), exit_status::done) << err();
    EXPECT_THAT(err(), HasSubstr("Keep the 64 tones the CZ-1 holds now in the bank first? (Y/N) n\n"));
    EXPECT_EQ(cz1().memory(0), numbered_tone(1));
    EXPECT_EQ(record_count(), 0u) << "nothing kept when the answer is no";
}

TEST_F(InstrumentVerbs, ARestoreCutShortSaysWhatWentAndWhatDidNot) {
    ASSERT_EQ(run({"backup", "whole.syx"}), exit_status::done) << err();
    fill(surroundings, 200);
    // Memory protect switched on after ten tones: the instrument keeps silent.
    surroundings.sim.on_status_read = [this] {
        // The fill made 64 uploads, so 74 means that ten tones of the restore have gone, A1 to B2.
        // The eleventh, B3, then gets no answer.
        if (cz1().counts().uploads >= 64 + 10) cz1().settings().memory_protect = true;
    };
    surroundings.out_into_a_pipe();  // the closing line read by a script
    EXPECT_EQ(run({"restore", "--yes", "--no-keep", "whole.syx"}), exit_status::failed);
    EXPECT_EQ(out(), "Sent: tones A1-B2. Not sent, or not confirmed: tones B3-H8, operation memories 1-64.\n");
    EXPECT_THAT(err(), HasSubstr("czlib restore: tone B3: No answer from the CZ-1"));
    // The image was taken before the fill, so a restored memory holds its generated tone again.
    // Memory 10 was the last one restored; the next still has 200 + 10 = 210 from the fill.
    EXPECT_EQ(cz1().memory(9), SimCz1::generated_tone(9));
    EXPECT_EQ(cz1().memory(10), numbered_tone(210));
}

// What went before the cut is said where the cut is, never "nothing was changed".
TEST_F(InstrumentVerbs, ARestoreWhosePortFailsSaysWhatHadBeenSent) {
    ASSERT_EQ(run({"backup", "whole.syx"}), exit_status::done) << err();
    fill(surroundings, 200);
    surroundings.sim.on_status_read = [this] {
        // The instrument has counted the tenth tone, but the port fails before czlib reads the
        // answer. B2 therefore cannot be called sent, and the report stops at A1-B1, one tone
        // fewer than when the instrument falls silent after answering.
        if (cz1().counts().uploads >= 64 + 10) throw PortError("MIDI port sim: Input/output error");
    };
    surroundings.out_into_a_pipe();
    EXPECT_EQ(run({"restore", "--yes", "whole.syx"}), exit_status::failed);
    const std::string said = testing::joined_lines(err());
    EXPECT_THAT(said, HasSubstr("czlib restore: tone "));
    EXPECT_THAT(said, HasSubstr(": Transfer failed, nothing after tones A1-B1 was changed: "));
    EXPECT_THAT(said, Not(HasSubstr("nothing was changed")));
    EXPECT_THAT(out(), HasSubstr("Sent: tones A1-B1."));
}

TEST_F(InstrumentVerbs, ARestoreWhoseNamesCannotBeWrittenSaysWhatWasRestored) {
    ASSERT_EQ(run({"backup", "whole.syx"}), exit_status::done) << err();
    // The names are written after the transfer. By the time this step fails the instrument is
    // fully restored, so the error has to say so although the run counts as failed.
    testing::FailingSteps unwritable(FileStep::write, names_file, EACCES);
    surroundings.steps = &unwritable;
    surroundings.out_into_a_pipe();
    EXPECT_EQ(run({"restore", "--yes", "whole.syx"}), exit_status::failed);
    EXPECT_THAT(testing::joined_lines(err()),
                HasSubstr("czlib restore: Restored tones A1-H8, operation memories 1-64 of the CZ-1 on MIDI channel 1 from whole.syx; "
                          "CZPATCH.NAM does not name them: CZPATCH.NAM: "));
    // No bank exists at the start, so all 64 tones are missing from it and become records 1-64.
    EXPECT_EQ(out(), "64 tones the memories held, not in the bank: kept as records 1-64.\n") << "only what was kept first";
}

// The tones are kept before the first is sent: a keeping cut short has
// overwritten nothing, and what it kept stays kept.
TEST_F(InstrumentVerbs, ARestoreWhoseKeepingIsCutShortSendsNothing) {
    ASSERT_EQ(run({"backup", "whole.syx"}), exit_status::done) << err();
    fill(surroundings, 200);
    // Tone data switched off after ten reads: the instrument keeps silent.
    surroundings.sim.on_status_read = [this] {
        // The backup made 128 downloads, 64 tones and 64 operation memories. At 138 the keeping
        // has read ten tones, and the read of B3 gets no answer.
        if (cz1().counts().downloads >= 128 + 10) cz1().settings().tone_data = false;
    };
    EXPECT_EQ(run({"restore", "--yes", "whole.syx"}), exit_status::failed);
    EXPECT_THAT(err(), HasSubstr("czlib restore: tone B3: No answer from the CZ-1"));
    EXPECT_THAT(err(), HasSubstr("nothing was sent."));
    EXPECT_EQ(out(), "10 tones the memories held, not in the bank: kept as records 1-10.\n");
    EXPECT_EQ(cz1().counts().uploads, 64) << "only fill's operation memories";
    EXPECT_EQ(cz1().memory(0), numbered_tone(200));
}

TEST_F(InstrumentVerbs, ARestoreInterruptedSaysWhatWentAndWhatDidNot) {
    ASSERT_EQ(run({"backup", "whole.syx"}), exit_status::done) << err();
    StdinKeyboard keyboard;
    surroundings.signal_keyboard = &keyboard;
    // Ctrl-C as the instrument takes operation memory 6, before czlib has its answer.
    surroundings.sim.on_status_read = [this, raised = false]() mutable {
        // Nothing was filled here, so the 64 are the restored tones themselves and the 6 are
        // operation memories. The sixth has reached the instrument, but its answer has not been
        // read, so it is reported among those not confirmed.
        if (cz1().counts().uploads == 64 + 6 && !raised) raised = ::raise(SIGINT) == 0;
    };
    surroundings.out_into_a_pipe();  // the closing line read by a script
    EXPECT_EQ(run({"restore", "--yes", "--no-keep", "whole.syx"}), 128 + SIGINT);
    EXPECT_THAT(err(), HasSubstr("czlib restore: interrupted at operation memory 6\n"));
    EXPECT_EQ(out(), "Sent: tones A1-H8, operation memories 1-5. Not sent, or not confirmed: operation memories 6-64.\n");
}

TEST_F(InstrumentVerbs, BackupWritesNoFileUnlessItHasEverything) {
    put_file("old.syx", {1, 2, 3});
    // With tone data off the first request stays unanswered, so the backup fails before it has a
    // single tone.
    cz1().settings().tone_data = false;
    EXPECT_EQ(run({"backup", "old.syx"}), exit_status::failed);
    EXPECT_THAT(err(), HasSubstr("czlib backup: tone A1: No answer from the CZ-1"));
    EXPECT_THAT(err(), HasSubstr("nothing was written"));
    // The earlier file must survive a failed backup byte for byte.
    EXPECT_EQ(file_bytes("old.syx"), (Bytes{1, 2, 3}));
    // czlib's own files are refused as images in both directions. The match is on the file name
    // alone: lower case makes no difference, nor does a directory in front, even one that was
    // never created.
    for (const char* own : {"CZPATCH.DAT", "czpatch.nam", "sub/CZMIDICH.DAT"}) {
        EXPECT_EQ(run({"backup", own}), exit_status::usage_error);
        EXPECT_EQ(run({"restore", "--yes", "--no-keep", own}), exit_status::usage_error);
    }
}

TEST_F(InstrumentVerbs, BackupWritesStandardOutputAndRestoreReadsStandardInput) {
    fill(surroundings, 1);
    const WholeInstrument backed_up = contents_of(cz1());
    {
        // This object hides the fixture's out() until the block ends. Its end also puts the real
        // standard output back, so the captured text is looked at only afterwards.
        Redirected out(STDOUT_FILENO, "piped.syx", O_WRONLY | O_CREAT | O_TRUNC);
        ASSERT_EQ(run({"backup", "-"}), exit_status::done) << err();
    }
    // The dash means the standard stream and must not be taken for the name of a file.
    EXPECT_FALSE(std::filesystem::exists("-"));
    EXPECT_EQ(out(), "") << "standard output carries the image alone";
    // With the image on standard output, the report moves to the error stream so that it does not
    // get into the data.
    EXPECT_THAT(err(), HasSubstr("The 64 tones and 64 operation memories of the CZ-1 on MIDI channel 1 written to\n"
                                 "standard output (22016 bytes: tones A1-H8, then operation memories 1-64).\n"));
    ASSERT_EQ(file_bytes("piped.syx").size(), 22016u);

    fill(surroundings, 200);
    {
        Redirected in(STDIN_FILENO, "piped.syx", O_RDONLY);
        surroundings.out_into_a_pipe();  // the closing line read by a script
        // Standard input carries the image here, so --yes has to settle the question beforehand.
        ASSERT_EQ(run({"restore", "--yes", "--no-keep", "-"}), exit_status::done) << err();
    }
    EXPECT_EQ(contents_of(cz1()), backed_up);
    EXPECT_EQ(out(), "Restored tones A1-H8, operation memories 1-64 of the CZ-1 on MIDI channel 1 from standard input; "
                     "CZPATCH.NAM names the tones.\n");
}

TEST_F(InstrumentVerbs, RestoreTakesOnlyAMemoryImage) {
    Bytes other;
    // The message is well formed but addressed to the edit buffer. It is refused for where it
    // goes, not for how it is built, and before anything is sent.
    cz::append_tone_message(other, numbered_tone(1), 0, cz::edit_buffer);
    put_file("edit.syx", other);
    EXPECT_EQ(run({"restore", "--yes", "--no-keep", "edit.syx"}), exit_status::failed);
    EXPECT_THAT(err(), HasSubstr("edit.syx: offset 0: a message for no memory of the CZ-1; not a\nCZ-1 memory image"));
    EXPECT_EQ(cz1().counts().uploads, 0);
}

}  // namespace
}  // namespace czlib::testing
