/*
 * Runs the czlib verbs against real files in a working directory and simulated hardware, and
 * checks what each leaves behind. A typical test puts bank, library, name or .syx files in place,
 * calls run() with one command line, then compares the exit status, the text of out() and err(),
 * and the bytes on disk. Files stay between runs of one test, so a later run builds on the result
 * of an earlier one. The prepare hook, set before run(), arranges ports, keys and the terminal;
 * surroundings is read afterwards for what reached the simulator. Records are numbered from 1 in
 * command lines and messages but from 0 in record(), and expected texts hold line breaks where
 * messages wrap.
 */
#include "commands/verbs/verbs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include "analysis/tone_screen.h"
#include "link/mpu.h"
#include "params/items.h"
#include "store/names_file.h"
#include "link/name_scan.h"
#include "commands/names_command.h"
#include "commands/pickers.h"
#include "support/screen_console.h"
#include "sim/sim_cz1.h"
#include "support/probed_sim_mpu.h"
#include "platform/terminal/stdin_keyboard.h"
#include "store/channel_file.h"
#include "commands/channel_command.h"
#include "shell/command_line.h"
#include "store/library.h"
#include "store/patch_bank.h"
#include "core/errors.h"
#include "core/exit_status.h"
#include "core/cz_models.h"
#include "params/cz101_tone.h"
#include "core/wire.h"
#include "store/syx.h"
#include "support/temp_dir.h"
#include "store/midi_files.h"
#include "store/patch_files.h"
#include "commands/verb_fixture.h"
#include "support/line_width.h"
#include "support/test_writer.h"
#include "params/byte_map.h"
#include "params/tones.h"

namespace czlib {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::bank_file_bytes;
using testing::file_bytes;
using testing::numbered_tone;
using testing::put_file;
using testing::record;
using testing::syx_of;
using testing::TestSurroundings;
using testing::Verbs;
using Bytes = std::vector<std::uint8_t>;

// --- the command line -------------------------------------------------------

TEST(VerbCommandLine, AVerbsOwnOptionsReachIt) {
    // The parser takes --midi out of the list for itself and leaves --keep-duplicates in place,
    // because that option belongs to the verb and is checked there.
    CommandLine line = parse_command_line({"import", "--keep-duplicates", "--midi=sim", "a.syx"});
    EXPECT_EQ(line.arguments, (std::vector<std::string>{"import", "--keep-duplicates", "a.syx"}));
    EXPECT_EQ(line.midi_port, "sim");
    // An option of a verb is accepted only after its verb: ahead of it the parser does not yet
    // know whose option it is, and after a menu choice such as 5 there is no verb to own it.
    EXPECT_THROW(parse_command_line({"--keep-duplicates", "import"}), UsageError);
    EXPECT_THROW(parse_command_line({"5", "--keep-duplicates"}), UsageError);
}

TEST(VerbCommandLine, HelpListsTheVerbs) {
    for (const char* verb : {"import", "export", "list", "pull", "names", "show", "diff"}) {
        EXPECT_TRUE(is_verb(verb));
        // The two spaces before and the one after tie the match to a row of the verb table, so a
        // verb merely mentioned in running text does not satisfy it.
        EXPECT_THAT(usage_text(), HasSubstr(std::string("  ") + verb + " "));
    }
    // A menu choice and a slash option share the first place on the command line with the verbs
    // and must not be taken for one.
    EXPECT_FALSE(is_verb("5"));
    EXPECT_FALSE(is_verb("/load"));
}

// Each line must be refused from its words alone, before any file is written or port opened. One
// bank file and one simulator state are enough to show that for the whole table.
TEST_F(Verbs, UsageErrorsExitWithTwoAndTouchNothing) {
    put_file(patch_file, bank_file_bytes(3));
    // Between them the lines pin the limits: records and banks start at 1, library 65 and channel
    // 17 are out of range, a range may not run backwards or stay open, and bank: and lib: do not
    // go with --model=cz101. --convert without a CZ-101 model is refused, and so is an output file
    // named CZPATCH.DAT or czpbak.dat, the latter even in lower case and inside another folder.
    const std::vector<std::vector<std::string>> lines = {
        {"import"},
        {"import", "--bogus", "a.syx"},
        {"import", "-x", "a.syx"},
        {"import", "--keep-duplicates=yes", "a.syx"},
        {"list", "--keep-duplicates"},
        {"export", "a.syx"},
        {"export", "a.syx", "0"},
        {"export", "a.syx", "3-1"},
        {"export", "a.syx", "alll"},
        {"export", "a.syx", "1-"},
        {"export", "a.syx", "bank:"},
        {"export", "a.syx", "lib:65"},
        {"export", "a.syx", "x"},
        {"export", "CZPATCH.DAT", "1"},
        {"export", "--model=cz5000x", "a.syx", "1"},
        {"export", "--model", "a.syx", "1"},
        {"export", "--model=cz101", "a.syx", "bank:1"},
        {"export", "--model=cz101", "a.syx", "lib:1"},
        {"export", "--convert", "a.syx", "1"},
        {"export", "sub/czpbak.dat", "1"},
        {"list", "bank:0"},
        {"list", "1"},
        {"list", "bank:1", "bank:2"},
        {"names", "1"},
        {"show"},
        {"show", "0"},
        {"show", "x"},
        {"show", "1", "2"},
        {"diff"},
        {"diff", "1"},
        {"diff", "1", "x"},
        {"diff", "1", "2", "3"},
        {"pull", "17"},
        {"pull", "1", "2"},
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(line.size() > 1 ? line[0] + " " + line[1] : line[0]);
        // The status alone would not show which verb refused the line, so the usage line must name
        // the verb that was typed.
        EXPECT_EQ(run(line), exit_status::usage_error);
        EXPECT_THAT(err(), HasSubstr("Usage: czlib " + line[0]));
        EXPECT_THAT(err(), HasSubstr("Try 'czlib --help' for more information."));
        EXPECT_FALSE(surroundings->sim.in_uart_mode()) << "no port opened";
    }
    // Checked once after the loop: a write by any of the lines above would still show here, as
    // nothing in the loop restores the file.
    EXPECT_EQ(file_bytes(patch_file), bank_file_bytes(3));
    EXPECT_FALSE(std::filesystem::exists(patch_backup_file));
    EXPECT_FALSE(std::filesystem::exists("a.syx"));
}

// --- import -----------------------------------------------------------------

// Without a MIDI port edit and browse work on the bank: nothing goes to the
// instrument, the tones play on this computer, and the status row says so
// once, or why nothing is heard.
TEST_F(Verbs, EditAndBrowseWithoutAMidiPortPlayHereAndSaySo) {
    put_file(patch_file, bank_file_bytes(3));
    struct Case {
        std::vector<std::string> line;
        bool sound_found;
        std::string said;
    };
    // The last word of each line picks the audition and sound_found says whether the computer can
    // play. Asking for the instrument gives silence even when sound output exists. The last two
    // cases ask for sound that is not there, and the message names the output that was tried:
    // 'default', or the one given with --audio.
    const Case cases[] = {
        {{"edit", "2", "--audition=instrument"}, true, "No MIDI port: nothing is heard; W writes the tone into the bank"},
        {{"browse", "--audition=instrument"}, true, "No MIDI port: nothing is heard; the bank is browsed as it is on disk"},
        {{"edit", "2"}, true, "No MIDI port: the tones play on this computer's sound output"},
        {{"browse"}, true, "No MIDI port: the tones play on this computer's sound output"},
        {{"browse", "--audition=both"}, true, "No MIDI port: the tones play on this computer's sound output"},
        {{"browse"}, false, "No MIDI port, and there is no sound output 'default' here: nothing is heard"},
        {{"edit", "2", "--audition=here", "--audio=hw:9,0"}, false, "there is no sound output 'hw:9,0' here: nothing is heard"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.front() + " " + (c.line.size() > 1 ? c.line.back() : ""));
        std::string screen;
        // The lambda holds c by reference, which is sound because run() is called within the same
        // pass of the loop. The q is queued for the moment the screen waits for a key; without it
        // edit and browse would have nothing to end them.
        prepare = [&](TestSurroundings& s) {
            s.port_found = false;
            s.sound_found = c.sound_found;
            s.screen_keyboard.press_when_idle("q");
        };
        EXPECT_EQ(run(c.line), exit_status::done) << err();
        // The status row is part of the drawn screen, so the sentence is searched for in the
        // screen text and not in out() or err().
        EXPECT_NE(surroundings->screen_keyboard.text().find(c.said), std::string::npos) << surroundings->screen_keyboard.text();
        // Sound is opened only when it exists and the last word does not ask for the instrument.
        // For {"edit", "2"} the last word is "2", so the default audition applies and one output
        // is expected at rate 40000.
        const bool here = c.sound_found && c.line.back().find("instrument") == std::string::npos;
        EXPECT_EQ(surroundings->sound.heard().opened, here ? std::vector<std::string>{"default at 40000"} : std::vector<std::string>{});
        // With no port there is no instrument to send to, so an upload counted here would mean the
        // verb went round the missing port.
        EXPECT_EQ(surroundings->cz1.counts().uploads, 0);
    }
}

TEST_F(Verbs, ImportAppendsEveryToneAfterOneBackup) {
    put_file(patch_file, bank_file_bytes(3));
    Bytes first = syx_of({numbered_tone(10), numbered_tone(11)});
    // Two whole messages of 296 bytes come first: 7 of header, 288 for the 144 tone bytes sent as
    // two nibbles each, and the closing F7. The stub therefore starts at 2 x 296 = 592, the offset
    // the warning must give.
    first.insert(first.end(), {0xF0, 0x44, 0x00, 0x00, 0x70, 0x21, 0x60, 0x01});  // cut short by the file's end
    put_file("first.syx", first);
    put_file("second.syx", syx_of({numbered_tone(12)}));

    EXPECT_EQ(run({"import", "first.syx", "second.syx"}), exit_status::done);
    // The backup holds the bank as it was before the first file. Had the second file caused
    // another backup, it would hold five records instead of three.
    EXPECT_EQ(file_bytes(patch_backup_file), bank_file_bytes(3));
    // Three records were there and the files bring 2 + 1 whole tones. The broken message is
    // counted and warned about but does not make the import fail.
    ASSERT_EQ(record_count(), 6u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(record(3 + i), numbered_tone(10 + i));
    EXPECT_THAT(out(), HasSubstr("    4  TONE 10           from first.syx\n"));
    EXPECT_THAT(out(), HasSubstr("    6  TONE 12           from second.syx\n"));
    EXPECT_THAT(out(), HasSubstr("3 tones added to CZPATCH.DAT as records 4-6; skipped: 1 broken message."));
    EXPECT_THAT(err(), HasSubstr("first.syx: offset 592: tone message cut short"));
}

TEST_F(Verbs, ImportLeavesOutTonesAlreadyInTheBankUnlessTold) {
    put_file(patch_file, bank_file_bytes(3));
    // Tone 2 is in the bank already and tone 7 is not, but it comes twice. The second 7 is
    // compared with what this same import has just added, hence "already record 4".
    put_file("some.syx", syx_of({numbered_tone(2), numbered_tone(7), numbered_tone(7)}));

    EXPECT_EQ(run({"import", "some.syx"}), exit_status::done);
    EXPECT_EQ(record_count(), 4u);
    EXPECT_EQ(record(3), numbered_tone(7));
    EXPECT_THAT(out(), HasSubstr("    =  TONE 2            from some.syx, already record 2\n"));
    EXPECT_THAT(out(), HasSubstr("already record 4\n")) << "a tone twice in the files is added once";
    EXPECT_THAT(out(), HasSubstr("1 tone added to CZPATCH.DAT as record 4; 2 were already there"));

    // The same three tones again, now without comparison: 4 + 3 = 7 records. record(4) is the
    // fifth record, the first one added by this run.
    EXPECT_EQ(run({"import", "--keep-duplicates", "some.syx"}), exit_status::done);
    EXPECT_EQ(record_count(), 7u);
    EXPECT_EQ(record(4), numbered_tone(2));

    // All of them there already: nothing is written, not even the backup.
    std::filesystem::remove(patch_backup_file);
    EXPECT_EQ(run({"import", "some.syx"}), exit_status::done);
    EXPECT_EQ(record_count(), 7u);
    // The two imports above each had something to write, so only the removal before this run lets
    // the check tell whether this run made a backup.
    EXPECT_FALSE(std::filesystem::exists(patch_backup_file));
    EXPECT_THAT(out(), HasSubstr("No tone added to CZPATCH.DAT; 3 were already there"));
}

// An import that brings no tone is a failure, not an empty success, and neither the bank nor a
// backup may be written for it.
TEST_F(Verbs, ImportWithoutATonePutsNothingOnDisk) {
    put_file(patch_file, bank_file_bytes(3));
    put_file("empty.syx", {});
    put_file("other.syx", {0xF0, 0x44, 0x00, 0x00, 0x70, 0x4D, 0x00, 0xF7});
    std::filesystem::create_directory("folder.syx");
    struct Case {
        std::vector<std::string> files;
        const char* says;
    };
    // Three ways to get nothing: files that can be read but hold no tone, a missing file after a
    // readable one, and a folder, where the failure is in reading and not in opening. The missing
    // file is reported by itself, without the summary of what the first file held.
    for (const Case& c : {Case{{"empty.syx", "other.syx"}, "no tone found in empty.syx, other.syx (skipped: 1 mode message);\nnothing was changed"},
                          Case{{"other.syx", "missing.syx"}, "missing.syx: cannot open: No such file or directory"},
                          Case{{"folder.syx"}, "folder.syx: cannot read"}}) {
        std::vector<std::string> line{"import"};
        line.insert(line.end(), c.files.begin(), c.files.end());
        EXPECT_EQ(run(line), exit_status::failed);
        EXPECT_THAT(err(), HasSubstr(c.says));
    }
    EXPECT_EQ(file_bytes(patch_file), bank_file_bytes(3));
    EXPECT_FALSE(std::filesystem::exists(patch_backup_file));
}

TEST_F(Verbs, ImportStopsBeforeAFailedBackup) {
    put_file(patch_file, bank_file_bytes(3));
    // A directory under the backup's name makes the backup impossible to write. Import must then
    // stop while the bank is untouched, because the backup is the only copy of the bank to go back
    // to.
    std::filesystem::create_directory(patch_backup_file);
    put_file("some.syx", syx_of({numbered_tone(9)}));
    EXPECT_EQ(run({"import", "some.syx"}), exit_status::failed);
    EXPECT_THAT(err(), HasSubstr(patch_backup_file));
    EXPECT_EQ(file_bytes(patch_file), bank_file_bytes(3));
}

// Builds a message that import must recognise by its code and skip. A message with the code
// cz::ready carries no location byte, so it is one byte shorter than the others. The 40 payload
// bytes are 0x05 because data inside a system exclusive message must stay below 0x80.
Bytes operation_memory(std::uint8_t code, std::uint8_t location) {
    Bytes message{0xF0, 0x44, 0x00, 0x00, 0x70, code};
    if (code != cz::ready) message.push_back(location);
    message.insert(message.end(), 40, 0x05);
    message.push_back(0xF7);
    return message;
}

Bytes joined(std::initializer_list<Bytes> parts) { return testing::midi::joined(parts); }

// The CZ-1's own MIDI save: 64 tone messages and 64 operation memories, in an order of its own.
Bytes save_image(int first_number) {
    Bytes file;
    // Memories run from 63 down to 0, each tone followed by its operation memory. An importer that
    // filled the bank in the order of arrival would reverse it, so the tests built on this image
    // show that the location in each message decides.
    for (int memory = 63; memory >= 0; --memory) {
        cz::append_tone_message(file, numbered_tone(first_number + memory), 0, static_cast<std::uint8_t>(memory));
        Bytes op = operation_memory(cz::take_request_operation, static_cast<std::uint8_t>(memory));
        file.insert(file.end(), op.begin(), op.end());
    }
    return file;
}

TEST_F(Verbs, ImportCountsWhatItSkipsByKind) {
    // One tone and seven messages to skip. The three operation memories come in both forms, with
    // and without a location. The codes 0x11, 0x4D and 0x40 give the request, the mode message and
    // the other CZ message, and the last message has another maker's byte, 0x43 in place of 0x44.
    put_file("mixed.syx", joined({syx_of({numbered_tone(1)}), operation_memory(cz::take_request_operation, 0),
                                  operation_memory(cz::take_request_operation, 1), operation_memory(cz::ready, 0),
                                  {0xF0, 0x44, 0x00, 0x00, 0x70, 0x11, 0x00, 0xF7}, {0xF0, 0x44, 0x00, 0x00, 0x70, 0x4D, 0x20, 0xF7},
                                  {0xF0, 0x44, 0x00, 0x00, 0x70, 0x40, 0xF7}, {0xF0, 0x43, 0x10, 0x01, 0xF7}}));
    ASSERT_EQ(run({"import", "mixed.syx"}), exit_status::done) << err();
    EXPECT_THAT(out(), HasSubstr("1 tone added to CZPATCH.DAT as record 1; skipped: 3 operation memories, 1\n"
                                 "request, 1 mode message, 1 other CZ message, 1 message of another kind.\n"));
}

// Bank 1 is full and bank 2 has 6 records, so the image cannot start at record 71. The loose tone
// from one.syx takes that place although its file comes second, then padding fills up to the bank
// boundary and the image follows.
TEST_F(Verbs, AMemoryImageGoesIntoTheNextWholeBankInTheOrderOfTheMemories) {
    put_file(patch_file, bank_file_bytes(70));
    put_file("save.syx", save_image(1000));
    put_file("one.syx", syx_of({numbered_tone(500)}));
    put_file("edit.syx", [] {  // 64 tones, every one for the edit buffer: no image
        Bytes file;
        for (int i = 0; i < 64; ++i) cz::append_tone_message(file, numbered_tone(2000 + i), 0, cz::edit_buffer);
        return file;
    }());

    ASSERT_EQ(run({"import", "save.syx", "one.syx"}), exit_status::done) << err();
    // 70 records + 1 loose tone + 57 emptied slots + 64 memories = 192, which is three whole
    // banks.
    ASSERT_EQ(record_count(), 192u);
    EXPECT_EQ(record(70), numbered_tone(500)) << "loose tones first";
    for (int i = 71; i < 128; ++i) EXPECT_EQ(record(i), Tone{}) << "record " << i + 1 << " pads to the bank";
    for (int memory = 0; memory < 64; ++memory) EXPECT_EQ(record(128 + memory), numbered_tone(1000 + memory));
    EXPECT_THAT(out(), HasSubstr("  129  TONE 1000         from save.syx, memory 1\n"));
    // The slots 72 to 128 make the 57. Loose tones and the image are reported apart, since only
    // the image has a bank number the user can go on to use.
    EXPECT_THAT(out(), HasSubstr("65 tones added to CZPATCH.DAT as record 71; the memory image in save.syx as bank\n"
                                 "3 (records 129-192), after 57 emptied slots to reach it; skipped: 64 operation\n"
                                 "memories.\n"));

    // The image is recognised as a whole: its 64 tones equal bank 3 in the order of the memories,
    // so neither padding nor a fourth bank is added.
    ASSERT_EQ(run({"import", "save.syx"}), exit_status::done) << err();
    EXPECT_EQ(record_count(), 192u);
    EXPECT_THAT(out(), HasSubstr("    =  the memory image in save.syx, already bank 3\nNo tone added to CZPATCH.DAT; 64 were already there"));

    // These 64 tones are loose in spite of their number, as the edit buffer gives them no memory
    // to go to. They land on a bank boundary only because the file held 192 records already.
    ASSERT_EQ(run({"import", "edit.syx"}), exit_status::done) << err();
    EXPECT_EQ(record_count(), 256u);
    EXPECT_EQ(record(192), numbered_tone(2000));
    EXPECT_THAT(out(), HasSubstr("64 tones added to CZPATCH.DAT as records 193-256."));

    // From here the relative file names mean a new, empty directory. With no bank file yet, the
    // image becomes bank 1 without padding, and the result equals a bank file made directly.
    testing::TempDir elsewhere;
    put_file("save.syx", save_image(1));
    ASSERT_EQ(run({"import", "save.syx"}), exit_status::done) << err();
    EXPECT_EQ(file_bytes(patch_file), bank_file_bytes(64));
    EXPECT_THAT(out(), HasSubstr("64 tones added to CZPATCH.DAT: the memory image in save.syx as bank 1 (records\n1-64); skipped"));
}

// Messages in the CZ-101 form carry 128 bytes and no name, while a record has room for one. Import
// makes the name from the file's, and the tone bytes must come through unchanged.
TEST_F(Verbs, TonesWithoutANameAreNamedAfterTheirFile) {
    std::filesystem::create_directory("sounds");
    // Gives a file of unnamed tones with consecutive numbers from first, using only the first 128
    // bytes of each 144-byte tone.
    auto cz101_file = [](int tones, int first) {
        Bytes file;
        for (int i = 0; i < tones; ++i) {
            const Tone tone = numbered_tone(first + i);
            cz::append_data_message(file, 0, cz::take_request_101, static_cast<std::uint8_t>(0x20 + i),
                                    std::span(tone).first(cz::cz101_tone_size));
        }
        return file;
    };
    struct Case {
        const char* file;
        int tones;
        const char* first_name;
        const char* last_name;
    };
    // The folder and the .syx ending are dropped, letters become capitals and an underscore
    // becomes a hyphen. Several tones get a number as wide as their count needs: 01 for 3 tones,
    // 001 for 100. A single tone gets none. Names fill 16 characters: a.very.long.file.name has
    // 21, so its first 10, a hyphen and its last 5 are kept.
    const Case cases[] = {
        {"BRASS.SYX", 3, "BRASS 01        ", "BRASS 03        "},
        {"sounds/my_Strings v2.syx", 2, "MY-STRINGS V2 01", "MY-STRINGS V2 02"},
        {"a.very.long.file.name.syx", 1, "A.VERY.LON-.NAME", "A.VERY.LON-.NAME"},
        {"many", 100, "MANY 001        ", "MANY 100        "},
    };
    // Runs on over the cases, giving tones 1-3, 4-5, 6 and 7-106, so no case brings a tone number
    // that an earlier one has put into the bank.
    int first = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        put_file(c.file, cz101_file(c.tones, first));
        // The bank grows from case to case. The count before the run is thus also the index of the
        // first record this file adds.
        const std::uint64_t before = record_count();
        ASSERT_EQ(run({"import", c.file}), exit_status::done) << err();
        ASSERT_EQ(record_count(), before + c.tones);
        const Tone first_tone = record(static_cast<int>(before)), last_tone = record(static_cast<int>(before) + c.tones - 1);
        EXPECT_EQ(testing::tone_name_text(first_tone), c.first_name);
        EXPECT_EQ(testing::tone_name_text(last_tone), c.last_name);
        EXPECT_TRUE(std::equal(first_tone.begin(), first_tone.begin() + cz::cz101_tone_size, numbered_tone(first).begin()))
            << "the 128 bytes as they came";
        first += c.tones;
    }
}

TEST_F(Verbs, ImportReadsStandardMidiFilesByTheirHeaderWhateverTheirName) {
    Bytes one, two;
    cz::append_tone_message(one, numbered_tone(1), 0, 0);
    cz::append_tone_message(two, numbered_tone(2), 0, 1);
    // A MIDI file under a .syx name and raw messages under a .mid name: both must be read for what
    // their first bytes say. The operation memory between the two tones shows that skipping one
    // does not lose the tone after it.
    put_file("song.syx", testing::midi::midi_file_of({one, operation_memory(cz::take_request_operation, 0), two}));
    put_file("raw.mid", syx_of({numbered_tone(3)}));
    Bytes broken = testing::midi::midi_file_of({syx_of({numbered_tone(4)})});
    broken.push_back(0x00);  // past the track: a chunk header cut short
    put_file("broken.mid", broken);

    ASSERT_EQ(run({"import", "song.syx", "raw.mid", "broken.mid"}), exit_status::done) << err();
    // The tone in broken.mid counts as well: the damage lies after its track, so it costs a
    // warning and not the tone.
    ASSERT_EQ(record_count(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(record(i), numbered_tone(i + 1));
    EXPECT_THAT(out(), HasSubstr("4 tones added to CZPATCH.DAT as records 1-4; skipped: 1 broken message, 1\noperation memory.\n"));
    // The stray byte is the last of the file, so the offset reported, counted from 0, is the
    // file's size less one.
    EXPECT_THAT(err(), HasSubstr("czlib import: broken.mid: offset " + std::to_string(broken.size() - 1) +
                                 ": chunk header cut short by the end of the\nfile; skipped\n"));
}

// --- export -----------------------------------------------------------------

TEST_F(Verbs, ExportsOneRecordForTheEditBuffer) {
    put_file(patch_file, bank_file_bytes(3));
    // Channels are stored from 0 and shown from 1: Channel(4) gives the low nibble in the 0x74
    // below and "MIDI channel 5" in the message.
    write_channel(testing::writer(), Channel(4));
    EXPECT_EQ(run({"export", "one.syx", "2"}), exit_status::done);
    Bytes file = file_bytes("one.syx");
    ASSERT_EQ(file.size(), cz::tone_message.total());
    // The seventh byte, 0x60, is the edit buffer. A record exported alone goes there, so that
    // sending the file overwrites none of the instrument's memories.
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 7), (Bytes{0xF0, 0x44, 0x00, 0x00, 0x74, 0x21, 0x60}));
    SyxContents read = read_syx(file);
    ASSERT_EQ(read.tones.size(), 1u);
    EXPECT_EQ(read.tones[0].tone, numbered_tone(2));
    EXPECT_THAT(out(), HasSubstr("1 tone of record 2 written to one.syx on MIDI channel 5, for the edit buffer."));
}

TEST_F(Verbs, ExportsABankOrALibraryAsAMemoryImage) {
    Bytes bank = bank_file_bytes(70);
    // The slot's 144 bytes are zeroed and not removed, so the records after it keep their numbers.
    // Record 67 starts at 66 x 144.
    std::fill(bank.begin() + 66 * tone_size, bank.begin() + 67 * tone_size, 0);  // record 67 emptied
    put_file(patch_file, bank);
    Library library{};
    // The index is the instrument's memory and the value a record number from 1, with 0 for an
    // entry that names none. Four entries are set here, one with a good tone at either end, an
    // emptied slot and a record that does not exist.
    library[0] = 5;
    library[9] = 67;
    library[63] = 70;
    library[20] = 71;  // past the end: left out as choice 5 skips it
    // The library index counts from 0 as well, so this is the one the command line calls lib:2.
    write_library(testing::writer(), 1, library);

    struct Expected {
        std::size_t index;  // among the tones of the file
        int record;
        std::uint8_t location;
    };
    struct Case {
        const char* what;
        std::size_t tones;
        std::vector<Expected> expected;
        const char* summary;
    };
    // Bank 2 is records 65-128. Six of them exist and 67 is empty, which leaves 5 tones and 128 -
    // 70 = 58 past the end. Library 2 has 64 - 4 = 60 entries of 0. The locations keep the gaps:
    // record 68 is the third tone of the file but goes to memory index 3, so what the instrument
    // holds after loading matches the bank's layout.
    const Case cases[] = {
        {"bank:2", 5, {{0, 65, 0}, {1, 66, 1}, {2, 68, 3}, {4, 70, 5}},
         "5 tones of bank 2 written to image.syx on MIDI channel 1, for memories in order;\nleft out: 1 emptied slot, "
         "58 records past the end of the bank file."},
        {"lib:2", 2, {{0, 5, 0}, {1, 70, 63}},
         "2 tones of library 2 written to image.syx on MIDI channel 1, for memories in\norder; left out: 1 emptied slot, "
         "60 library entries of 0, 1 library entry naming\nno record."},
        {"3-6", 4, {{0, 3, 0}, {3, 6, 3}}, "4 tones of records 3-6 written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(run({"export", "image.syx", c.what}), exit_status::done) << err();
        SyxContents read = read_syx(file_bytes("image.syx"));
        // An empty report list means that the file reads back without a broken or unknown message,
        // which the tone count alone would not show.
        EXPECT_TRUE(read.reports.empty());
        ASSERT_EQ(read.tones.size(), c.tones);
        for (const Expected& e : c.expected) {
            EXPECT_EQ(read.tones[e.index].tone, numbered_tone(e.record)) << "tone " << e.index;
            EXPECT_EQ(read.tones[e.index].location, e.location) << "tone " << e.index;
        }
        EXPECT_THAT(out(), HasSubstr(c.summary));
    }
}

TEST_F(Verbs, ARangeOfAnyLengthOrAllGoesIntoOneFileTakingTheMemoriesAgainFromTheFirst) {
    Bytes bank = bank_file_bytes(130);
    std::fill(bank.begin() + 99 * tone_size, bank.begin() + 100 * tone_size, 0);  // record 100 emptied
    put_file(patch_file, bank);
    struct Case {
        std::vector<std::string> line;
        int first, last;
        int memories;
        std::uint8_t first_memory;
        const char* summary;
    };
    // 130 records less the emptied one give 129, and 3-120 is 118 records less that one, 117. 3-66
    // is exactly 64 records, so its message says nothing about starting again. For the CZ-101 the
    // memories are the 16 internal ones from 0x20, so record 17 goes to 0x20 again.
    const Case cases[] = {
        {{"export", "all.syx", "all"}, 1, 130, 64, 0,
         "129 tones of records 1-130 written to all.syx on MIDI channel 1, for memories in\norder (1-64, then 1 again); "
         "left out: 1 emptied slot."},
        {{"export", "all.syx", "3-120"}, 3, 120, 64, 0, "117 tones of records 3-120 written"},
        {{"export", "all.syx", "3-66"}, 3, 66, 64, 0, "64 tones of records 3-66 written to all.syx on MIDI channel 1, for memories in\norder."},
        {{"export", "--model=cz101", "all.syx", "1-40"}, 1, 40, 16, 0x20,
         "for internal memories in order (1-16, then 1 again)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line[2] + " " + c.line.back());
        ASSERT_EQ(run(c.line), exit_status::done) << err();
        SyxContents read = read_syx(file_bytes("all.syx"));
        EXPECT_TRUE(read.reports.empty());
        // Counts the tones of the file, while record counts the slots of the bank. After the
        // emptied record 100 the two drift one apart.
        std::size_t at = 0;
        for (int record = c.first; record <= c.last; ++record) {
            if (record == 100) continue;
            ASSERT_LT(at, read.tones.size());
            const Tone& tone = read.tones[at++].tone;
            // The CZ-101 message leaves the name out, so only the first 128 bytes can be compared
            // there.
            if (c.memories == 64) EXPECT_EQ(tone, numbered_tone(record)) << "record " << record;
            else EXPECT_TRUE(std::equal(tone.begin(), tone.begin() + cz::cz101_tone_size, numbered_tone(record).begin()));
            // An emptied slot still uses up its memory. In the "all" case record 99 goes to 98 %
            // 64 = 34 and record 101 to 100 % 64 = 36, and 35 is passed over.
            EXPECT_EQ(read.tones[at - 1].location, c.first_memory + (record - c.first) % c.memories) << "record " << record;
        }
        // The loop looks only for tones it expects, so this is what would catch extra ones at the
        // end of the file.
        EXPECT_EQ(at, read.tones.size());
        EXPECT_THAT(out(), HasSubstr(c.summary));
    }
    // In a new directory without a bank file "all" has no last record to run to. That is a
    // failure, not a file with no tones in it.
    testing::TempDir empty;
    EXPECT_EQ(run({"export", "all.syx", "all"}), exit_status::failed);
    EXPECT_THAT(err(), HasSubstr("CZPATCH.DAT holds 0 records; nothing was written"));
}

TEST_F(Verbs, ExportOfWhatIsNotThereWritesNoFile) {
    Bytes bank = bank_file_bytes(66);
    std::fill(bank.begin() + 65 * tone_size, bank.end(), 0);  // record 66 emptied
    put_file(patch_file, bank);
    Library stale{};
    // Memory 5 names record 67, one past the end. It is the library's only entry, so once it is
    // left out nothing remains to write and the export fails.
    stale[4] = 67;
    write_library(testing::writer(), 0, stale);
    struct Case {
        const char* what;
        const char* says;
    };
    // A range that runs past the end fails as a whole, though 60-65 hold tones, whereas a bank or
    // library leaves out its gaps and goes on as long as one tone remains. A library that was not
    // written counts as holding nothing.
    for (const Case& c : {Case{"67", "there is no record 67: CZPATCH.DAT holds 66 records; nothing was\nwritten"},
                          Case{"60-67", "there is no record 67"},
                          Case{"bank:3", "there is no bank 3"},
                          Case{"66", "record 66 holds no tone to write"},
                          Case{"lib:1", "library 1: memory 5 names record 67, but CZPATCH.DAT holds 66\nrecords; left out"},
                          Case{"lib:2", "library 2 holds no tone to write"}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run({"export", "out.syx", c.what}), exit_status::failed);
        EXPECT_THAT(err(), HasSubstr(c.says));
        // Looks after every case for a file opened too early: an empty out.syx left by a failed
        // export would be found here.
        EXPECT_FALSE(std::filesystem::exists("out.syx"));
    }
    std::filesystem::create_directory("folder.syx");
    EXPECT_EQ(run({"export", "folder.syx", "1"}), exit_status::failed);
    EXPECT_THAT(err(), HasSubstr("folder.syx: cannot open"));
}

// A place the file cannot be is said as it is, before anything is written:
// a folder that does not exist, a link to a file that does not exist (which
// is refused, as cp refuses it, rather than replaced or written through).
TEST_F(Verbs, ExportToAPlaceThatDoesNotExistSaysSoAndWritesNothing) {
    put_file(patch_file, bank_file_bytes(2));
    EXPECT_EQ(run({"export", "nowhere/out.syx", "1"}), exit_status::failed);
    // joined_lines undoes the wrapping, so the whole message can be compared in one piece whatever
    // column it breaks at.
    EXPECT_EQ(testing::joined_lines(err()),
              "czlib export: nowhere/out.syx: cannot write: the directory nowhere does not exist; nothing was written");
    EXPECT_FALSE(std::filesystem::exists("nowhere"));

    std::filesystem::create_symlink("gone/target.syx", "link.syx");
    EXPECT_EQ(run({"export", "link.syx", "1"}), exit_status::failed);
    EXPECT_EQ(testing::joined_lines(err()),
              "czlib export: link.syx: refused: it is a symbolic link to gone/target.syx, which does not exist; "
              "nothing was written: name the file itself, or remove the link");
    // exists() follows a link and would say false for this one whether or not it was still there,
    // so the link is asked for as a link, and then for its unchanged target.
    EXPECT_TRUE(std::filesystem::is_symlink("link.syx"));
    EXPECT_EQ(std::filesystem::read_symlink("link.syx"), "gone/target.syx");
}

// A tone as a CZ-101 stores it: no level or velocity nibbles.
cz::Cz101Tone cz101_tone(int number) { return cz::cz101_converted(numbered_tone(number)); }

TEST_F(Verbs, ACz101ToneImportedAndExportedForItsFamilyComesBackByteForByte) {
    Bytes original;
    // The locations 0x20 to 0x22 are the first three internal memories, the same ones the export
    // gives to records 1-3. Other locations would break the comparison although the tones were
    // right.
    for (int i = 0; i < 3; ++i)
        cz::append_cz101_message(original, cz101_tone(i + 1), 0, static_cast<std::uint8_t>(0x20 + i));
    put_file("cz101.syx", original);
    ASSERT_EQ(run({"import", "cz101.syx"}), exit_status::done) << err();

    ASSERT_EQ(run({"export", "--model=cz101", "again.syx", "1-3"}), exit_status::done) << err();
    // Import gave each record a name, as the messages had none. The export for the family drops it
    // again, which is why the bytes can agree.
    EXPECT_EQ(file_bytes("again.syx"), original);
    EXPECT_THAT(out(), HasSubstr("3 tones of records 1-3 written to again.syx for the CZ-101 family (names left\n"
                                 "out) on MIDI channel 1, for internal memories in order."));

    ASSERT_EQ(run({"export", "--model=cz101", "one.syx", "2"}), exit_status::done) << err();
    // Cuts out the second of the equally long messages. Its byte 6 is the location, the only one
    // that differs between a range and a single record.
    Bytes second(original.begin() + cz::cz101_message.total(), original.begin() + 2 * cz::cz101_message.total());
    second[6] = cz::edit_buffer;  // one record goes to the edit buffer
    EXPECT_EQ(file_bytes("one.syx"), second);
}

TEST_F(Verbs, ACz1ToneExportedForTheCz101FamilyWithConvertHasCleanEndStepsAndKeepsItsCompanions) {
    put_file(patch_file, bank_file_bytes(20));
    // Going through parse_command_line covers the model given as a word of its own. The parser
    // must hand the verb a form it accepts, since the bare "--model" is a usage error in the table
    // near the top.
    ASSERT_EQ(run(parse_command_line({"export", "--model", "cz101", "--convert", "family.syx", "5-20"}).arguments), exit_status::done)
        << err();
    const Bytes file = file_bytes("family.syx");
    ASSERT_EQ(file.size(), 16 * cz::cz101_message.total());
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        const Bytes message(file.begin() + i * cz::cz101_message.total(), file.begin() + (i + 1) * cz::cz101_message.total());
        // Records 5-20 are 16 tones, just enough for the internal memories 0x20 to 0x2F once each.
        EXPECT_EQ(Bytes(message.begin(), message.begin() + 7), (Bytes{0xF0, 0x44, 0x00, 0x00, 0x70, 0x20, static_cast<std::uint8_t>(0x20 + i)}));
        SyxContents read = read_syx(message);
        ASSERT_EQ(read.tones.size(), 1u);
        const Tone sent = read.tones[0].tone, kept = numbered_tone(5 + i);
        for (std::size_t byte : {16, 73, 20, 37, 54, 77, 94, 111}) EXPECT_EQ(sent[byte], kept[byte] & 0x0F) << "byte " << byte;
        // Bytes 19 and 76 are the key-follow companions, which look like stray values but must
        // stay. Bytes 0 and 127 check that both ends of the tone came through.
        for (std::size_t byte : {0, 19, 76, 127}) EXPECT_EQ(sent[byte], kept[byte]) << "byte " << byte;
    }
}

// A 128-byte tone with the DCW key-follow companions CZ-1 era instruments write,
// and one whose line 2 holds a CZ-1 line level and velocities.
TEST_F(Verbs, AnExportForTheCz101FamilyKeepsEveryByteAndNamesWhatOnlyConvertClears) {
    cz::Cz101Tone second_row{}, nibbles{};
    // Values below 8 leave every high nibble clear, so the nibbles set on the next lines are the
    // only ones that export can find.
    for (std::size_t i = 0; i < cz::cz101_tone_size; ++i) second_row[i] = nibbles[i] = static_cast<std::uint8_t>(i % 8);
    second_row[18] = 3, second_row[19] = 0x4E, second_row[75] = 8, second_row[76] = 0xDF;
    nibbles[73] = 0xFF, nibbles[77] = 0xFF, nibbles[111] = 0xF7;
    Bytes original;
    cz::append_cz101_message(original, second_row, 0, 0x20);
    cz::append_cz101_message(original, nibbles, 0, 0x21);
    put_file("family.syx", original);
    ASSERT_EQ(run({"import", "family.syx"}), exit_status::done) << err();

    ASSERT_EQ(run({"export", "--model=cz101", "again.syx", "1-2"}), exit_status::done) << err();
    EXPECT_EQ(file_bytes("again.syx"), original);
    // Record 1 has high nibbles too, in bytes 19 and 76, but goes unnamed because these are
    // companions and not levels or velocities. The warning does not stop the export: the file is
    // written with every byte as it was.
    EXPECT_EQ(err(), "czlib export: record 2 holds CZ-1 line levels or velocities (high nibbles of\n"
                     "bytes 73, 77, 111), which the CZ-101 family does not play as meant (an envelope\n"
                     "with a velocity does not end there); written as they are: export with --convert\n"
                     "to clear them\n");

    ASSERT_EQ(run({"export", "--model=cz101", "--convert", "cleared.syx", "1-2"}), exit_status::done) << err();
    cz::Cz101Tone cleared = nibbles;
    // Only the high nibbles go: FF becomes 0F and F7 becomes 07, so the end step in the low nibble
    // stays what it was.
    cleared[73] = 0x0F, cleared[77] = 0x0F, cleared[111] = 0x07;
    Bytes expected;
    cz::append_cz101_message(expected, second_row, 0, 0x20);
    cz::append_cz101_message(expected, cleared, 0, 0x21);
    EXPECT_EQ(file_bytes("cleared.syx"), expected);
    EXPECT_THAT(out(), HasSubstr("(names left\nout, CZ-1 line levels and velocities cleared)"));
    EXPECT_THAT(out(), HasSubstr("\nRecord 2: cleared the CZ-1 high nibbles of bytes 73, 77, 111 (FF FF F7 became 0F\n0F 07).\n"));
    // Without a CZ-101 model there is nothing to convert for, so the option is refused rather than
    // ignored.
    EXPECT_EQ(run({"export", "--convert", "cz1.syx", "1-2"}), exit_status::usage_error);
}

// A whole bank of such records: counted, the first few named, every one with --verbose.
TEST_F(Verbs, AnExportForTheCz101FamilySummarisesWhatManyRecordsHold) {
    Bytes original;
    for (int i = 0; i < 8; ++i) {
        cz::Cz101Tone tone{};
        tone[73] = 0x10;  // a CZ-1 line level
        // Makes the eight tones differ in their bytes, so that import has no reason to take one
        // for a copy of another and all eight become records.
        tone[5] = static_cast<std::uint8_t>(i);
        cz::append_cz101_message(original, tone, 0, static_cast<std::uint8_t>(0x20 + i));
    }
    put_file("family.syx", original);
    ASSERT_EQ(run({"import", "family.syx"}), exit_status::done) << err();
    prepare = [](testing::TestSurroundings& surroundings) { surroundings.set_terminal(false); };  // whole lines

    const std::string summary = "czlib export: 8 records hold CZ-1 line levels or velocities, which the CZ-101 family does not "
                                "play as meant (an envelope with a velocity does not end there); written as they are: export "
                                "with --convert to clear them\n";
    std::string each;
    for (int record = 1; record <= 8; ++record) each += "czlib export: record " + std::to_string(record) + ": high nibble of byte 73\n";
    // The length of one line times five cuts off the first five, which works because records 1 to
    // 8 all have one digit and so give lines of equal length.
    const std::string first_five = each.substr(0, 5 * std::string("czlib export: record 1: high nibble of byte 73\n").size());
    ASSERT_EQ(run({"export", "--model=cz101", "again.syx", "1-8"}), exit_status::done) << err();
    EXPECT_EQ(file_bytes("again.syx"), original);
    // Eight records hold such values and five are named, so three are left to count. With
    // --verbose below, the summary stays the same, all eight follow and the closing line goes
    // away.
    EXPECT_EQ(err(), summary + first_five + "czlib export: and 3 records more (--verbose names every one)\n");
    ASSERT_EQ(run({"export", "--model=cz101", "--verbose", "again.syx", "1-8"}), exit_status::done) << err();
    EXPECT_EQ(err(), summary + each);

    ASSERT_EQ(run({"export", "--model=cz101", "--convert", "cleared.syx", "1-8"}), exit_status::done) << err();
    EXPECT_THAT(out(), HasSubstr("\nRecord 5: cleared the CZ-1 high nibble of byte 73 (10 became 00).\n"
                                 "And 3 records more, cleared as these (--verbose names every one).\n"));
    // The list of cleared records follows the same limit of five as the warnings, so record 6 must
    // not turn up.
    EXPECT_THAT(out(), Not(HasSubstr("Record 6")));
    ASSERT_EQ(run({"export", "--model=cz101", "--convert", "--verbose", "cleared.syx", "1-8"}), exit_status::done) << err();
    EXPECT_THAT(out(), HasSubstr("\nRecord 8: cleared the CZ-1 high nibble of byte 73 (10 became 00).\n"));
    EXPECT_EQ(run({"export", "--verbose", "cz1.syx", "1-2"}), exit_status::usage_error);
}

// --- round trips ------------------------------------------------------------

TEST_F(Verbs, ABankExportedAndImportedIntoAnEmptyDirectoryIsTheSame) {
    // A full bank takes the longest way round: the export gives the tones memories 1 to 64, and
    // the import must see them as a memory image and store them as bank 1 without padding or
    // renaming.
    put_file(patch_file, bank_file_bytes(64));
    ASSERT_EQ(run({"export", "bank.syx", "bank:1"}), exit_status::done);
    Bytes image = file_bytes("bank.syx");

    testing::TempDir elsewhere;
    put_file("bank.syx", image);
    ASSERT_EQ(run({"import", "bank.syx"}), exit_status::done) << err();
    EXPECT_EQ(file_bytes(patch_file), bank_file_bytes(64));
}

TEST_F(Verbs, ExportThenImportGivesTheSameRecords) {
    put_file(patch_file, bank_file_bytes(10));
    ASSERT_EQ(run({"export", "some.syx", "4-8"}), exit_status::done);
    Bytes exported = file_bytes("some.syx");

    // The target bank holds only tones 1 and 2, none of the five exported, so nothing is left out
    // as a duplicate. Five tones are no memory image either, and they are appended straight after
    // record 2.
    testing::TempDir elsewhere;
    put_file(patch_file, bank_file_bytes(2));
    put_file("some.syx", exported);
    ASSERT_EQ(run({"import", "some.syx"}), exit_status::done) << err();
    ASSERT_EQ(record_count(), 7u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(record(2 + i), numbered_tone(4 + i));
}

// --- list -------------------------------------------------------------------

TEST_F(Verbs, ListsRecordsOneALine) {
    Bytes bank = bank_file_bytes(66, 50);
    std::fill(bank.begin() + tone_size, bank.begin() + 2 * tone_size, 0);  // record 2 emptied
    // The third letter of "TONE 65" is hit, so the listing must show "TO.E 65": one dot for one
    // control byte, which keeps the width of the name.
    bank[64 * tone_size + name_offset + 2] = 0x01;                          // record 65's name holds a control byte
    put_file(patch_file, bank);

    EXPECT_EQ(run({"list"}), exit_status::done);
    std::string listing = out();
    // The emptied slot gets a line as well, so that the number of lines equals the number of
    // records and a number is never missing from the list.
    EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 66);
    EXPECT_THAT(listing, ::testing::StartsWith("    1  TONE 1\n    2  (emptied slot)\n    3  TONE 3\n"));

    // Only records 65 and 66 of the second bank exist. The list ends with them and keeps the
    // numbers of the whole file instead of starting again at 1.
    EXPECT_EQ(run({"list", "bank:2"}), exit_status::done);
    EXPECT_EQ(out(), "   65  TO.E 65\n   66  TONE 66\n");

    EXPECT_EQ(run({"list", "bank:3"}), exit_status::failed);
    EXPECT_THAT(err(), HasSubstr("there is no bank 3: CZPATCH.DAT holds 66 records"));
    std::filesystem::remove(patch_file);
    EXPECT_EQ(run({"list"}), exit_status::done) << "a missing bank lists as empty";
    EXPECT_EQ(out(), "");
}

// --- names and show ---------------------------------------------------------

// A name table of "NAME 1" to "NAME 64".
Bytes numbered_names() {
    // Every name is padded with blanks to name_length, because the table has no separators: memory
    // n is found at (n - 1) x name_length alone.
    Bytes names;
    for (int memory = 1; memory <= 64; ++memory) {
        std::string name = "NAME " + std::to_string(memory);
        name.resize(name_length, ' ');
        names.insert(names.end(), name.begin(), name.end());
    }
    return names;
}

TEST_F(Verbs, NamesListsTheNameTableByTheInstrumentsLabelsAndNumbers) {
    Bytes names = numbered_names();
    // Memory 10 has index 9, and the byte after its start is the A of "NAME 10". The label B2
    // follows from eight memories to a letter: 9 / 8 = 1 gives B and the remainder 1 gives the 2.
    names[9 * name_length + 1] = 0x07;  // a control byte in memory 10's name
    put_file(names_file, names);
    ASSERT_EQ(run({"names"}), exit_status::done) << err();
    const std::string listing = out();
    EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 64);
    EXPECT_THAT(out(), ::testing::StartsWith("A1   1  NAME 1\nA2   2  NAME 2\n"));
    EXPECT_THAT(out(), HasSubstr("\nA8   8  NAME 8\nB1   9  NAME 9\nB2  10  N.ME 10\n"));
    EXPECT_THAT(out(), ::testing::EndsWith("\nH7  63  NAME 63\nH8  64  NAME 64\n"));
    EXPECT_TRUE(err().empty());

    // Reading must not create the table. A missing file still lists every label with a blank name,
    // explains it on err() and counts as success.
    std::filesystem::remove(names_file);
    ASSERT_EQ(run({"names"}), exit_status::done);
    EXPECT_THAT(out(), ::testing::StartsWith("A1   1  \nA2   2  \n"));
    EXPECT_THAT(err(), HasSubstr("there is no CZPATCH.NAM yet, so every name is blank"));
    EXPECT_FALSE(std::filesystem::exists(names_file));
}

// A CZ-101 collection's names are its 16 memories, numbered as its panel numbers them.
TEST_F(Verbs, NamesFollowTheCollectionsModel) {
    put_file(names_file, numbered_names());
    struct Case {
        cz::Model model;
        long lines;
        const char* first;
        const char* last;
    };
    // The table has 64 names in each case, and the model decides how many are listed and under
    // what label: 16 plain numbers, 32 as A1 to D8, or 4 as 96 to 99. Names past the model's
    // memories are left out, not reported.
    for (const Case& c : {Case{cz::Model::cz101, 16, "   1  NAME 1\n   2  NAME 2\n", "\n  16  NAME 16\n"},
                          Case{cz::Model::cz3000, 32, "  A1  NAME 1\n  A2  NAME 2\n", "\n  D8  NAME 32\n"},
                          Case{cz::Model::cz230s, 4, "  96  NAME 1\n  97  NAME 2\n", "\n  99  NAME 4\n"}}) {
        SCOPED_TRACE(cz::model_info(c.model).name);
        model = c.model;
        ASSERT_EQ(run({"names"}), exit_status::done) << err();
        const std::string listing = out();
        EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), c.lines);
        EXPECT_THAT(listing, ::testing::StartsWith(c.first));
        EXPECT_THAT(listing, ::testing::EndsWith(c.last));
    }
}

// Whatever a message repeats of what was typed, a control byte in it is
// shown escaped, as file names are: none reaches the terminal.
TEST_F(Verbs, MessagesEscapeTheControlBytesTheyRepeat) {
    put_file(patch_file, bank_file_bytes(3));
    struct Case {
        std::vector<std::string> line;
        const char* says;
    };
    // The escape byte is put into each place where a verb repeats its input: value, item, record,
    // bank, model and channel. In the literals \x1b ends before the bracket, as that is no
    // hexadecimal digit. The messages show the byte in octal, \033, with the rest of the text as
    // typed.
    const Case cases[] = {
        {{"set", "1", "name=\x1b[2J"}, "name=\\033[2J: the panel offers no '\\033' for names; record 1 was left"},
        {{"set", "1", "dca1.rate1=\x1b[2J"}, "dca1.rate1=\\033[2J: DCA 1 Env Rate 1 takes 0-99"},
        {{"set", "1", "\x1b[2J"}, "'\\033[2J' is not ITEM=VALUE"},
        {{"set", "1", "\x1b[2J=1"}, "there is no item '\\033[2J'"},
        {{"set", "\x1b[2J", "name=A"}, "'\\033[2J' is not a record number"},
        {{"show", "\x1b[2J"}, "'\\033[2J' is not a record number"},
        {{"diff", "1", "\x1b[2J"}, "'\\033[2J' is not a record number"},
        {{"list", "bank:\x1b[2J"}, "'bank:\\033[2J' is not a bank"},
        {{"browse", "bank:\x1b[2J"}, "'bank:\\033[2J' is not a bank"},
        {{"export", "a.syx", "\x1b[2J"}, "'\\033[2J' is not a record N"},
        {{"export", "--model=\x1b[2J", "a.syx", "1"}, "not '\\033[2J'"},
        {{"pull", "\x1b[2J"}, "not '\\033[2J'"},
        {{"get", "\x1b[2J"}, "'\\033[2J'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line[0] + " " + c.line[1]);
        // Some lines are usage errors and others fail later, so only success is ruled out here;
        // the message tells the cases apart.
        EXPECT_NE(run(c.line), exit_status::done);
        EXPECT_THAT(err(), HasSubstr(c.says));
        EXPECT_EQ(err().find('\x1b'), std::string::npos);
        EXPECT_EQ(out().find('\x1b'), std::string::npos);
    }
    EXPECT_EQ(file_bytes(patch_file), bank_file_bytes(3));
}

// Choice 3's screen as the in-memory console holds it once drawn.
std::string analysis_screen(const Tone& tone) {
    // Gives the text that show must print, taken from the very function that draws the menu's
    // screen, so the two cannot part unnoticed. The blank is typed beforehand for the wait for a
    // key. All 25 rows are collected, then the empty ones at the end are dropped until a single
    // line break remains.
    ScreenConsole console;
    console.type(" ");
    show_tone(console, tone);
    std::string text;
    for (int row = 1; row <= 25; ++row) text += console.row(row) + "\n";
    while (text.ends_with("\n\n")) text.pop_back();
    return text;
}

TEST_F(Verbs, ShowPrintsChoiceThreesScreenAsText) {
    Tone plain{};  // zero bytes but the name: every value the analysis knows at its first
    std::string name = "PLAIN";
    std::copy(name.begin(), name.end(), plain.begin() + name_offset);
    Tone wide = numbered_tone(2);
    wide[5] = 200, wide[8] = 201, wide[11] = 202;  // three-digit vibrato values: the line is fitted, as on the screen
    Bytes bank;
    for (const Tone& tone : {plain, wide}) bank.insert(bank.end(), tone.begin(), tone.end());
    put_file(patch_file, bank);

    ASSERT_EQ(run({"show", "1"}), exit_status::done) << err();
    // Even a tone of zero bytes gets a note: vibrato wave 0x00 stands for none of the waves, so
    // the screen shows a blank there and the text below names the raw byte.
    EXPECT_EQ(out(), analysis_screen(plain) + "\nBeyond what a panel sets:\n  vibrato wave raw 0x00 (unreachable)\n");
    EXPECT_THAT(out(), ::testing::StartsWith("Tone Name: PLAIN\n\nLine Select: 1        Octave: +0      Modulation: No Modulation\n"
                                             "Detune: (+) Octave=0 Note=0 Fine=0"));
    EXPECT_THAT(out(), HasSubstr("DCA 1 Level: 15"));
    ASSERT_EQ(run({"show", "2"}), exit_status::done) << err();
    EXPECT_THAT(out(), ::testing::StartsWith(analysis_screen(wide) + "\nBeyond what a panel sets:\n"));
    // Three-digit values shorten the labels, Delay to Del and Depth to Dep. The text must take
    // over this fitted line and not build its own.
    EXPECT_THAT(out(), HasSubstr("Vibrato: Wave= Del=200 Rate=201 Dep=202\n\nDCO 1 Waveform:")) << "within column 80, as the screen";
}

// Where the screen prints nothing (a waveform code C000, a vibrato byte 00)
// the menu keeps its blank; show says below the screen what the bytes hold,
// and names what lies past the panel's ranges. A tone the panel could make
// gets the screen alone.
TEST_F(Verbs, ShowSaysWhatTheBytesHoldWhereTheScreenIsBlankOrPastThePanel) {
    Tone blanks = numbered_tone(1);
    for (std::size_t i = 0; i < name_offset; ++i) blanks[i] = 0;
    // The wave code is the top three bits: 0xC0 is binary 1100 0000, so these are 110, which is 6.
    // The screen has no number for it and prints "First=" with nothing behind.
    blanks[14] = 0xC0, blanks[15] = 0x00;  // first wave code 6 with no window
    blanks[4] = 0x00;                        // no vibrato wave
    blanks[11] = 255;                        // vibrato depth
    blanks[20] = blanks[37] = blanks[54] = blanks[77] = blanks[94] = blanks[111] = 0x07;  // end steps 8
    Tone panel = blanks;
    // Mends just the three values that the first record is reported for. The two tones are
    // otherwise alike, so the missing note for record 2 shows that nothing else in them counts as
    // beyond the panel.
    panel[14] = 0x00, panel[4] = 0x08, panel[11] = 99;
    Bytes bank;
    for (const Tone& tone : {blanks, panel}) bank.insert(bank.end(), tone.begin(), tone.end());
    put_file(patch_file, bank);

    const std::string screen = analysis_screen(blanks);
    EXPECT_THAT(screen, HasSubstr("DCO 1 Waveform: First= Second=0"));
    EXPECT_THAT(screen, HasSubstr("Vibrato: Wave= Delay=0 Rate=0 Depth=255"));
    ASSERT_EQ(run({"show", "1"}), exit_status::done) << err();
    EXPECT_EQ(out(), screen + "\nBeyond what a panel sets:\n"
                              "  vibrato wave raw 0x00 (unreachable)\n"
                              "  vibrato depth 255 (the panel sets 0-99)\n"
                              "  DCO 1 first waveform raw 0xC000 (unreachable)\n");
    ASSERT_EQ(run({"show", "2"}), exit_status::done) << err();
    EXPECT_EQ(out(), analysis_screen(panel));
}

// A DCA level byte of 0x18 is -4: below zero reads as below zero in show,
// on choice 3's screen and in set --list, in the same columns.
TEST_F(Verbs, BelowZeroReadsAsBelowZeroInEveryScreen) {
    Tone tone = testing::initial_tone();
    // A DCA level is its byte less 28: 0x18 is 24 and gives -4, just as the 0x4E used in other
    // tests is 78 and gives 50.
    tone[byte_map::level_byte(1, Module::dca, 3)] = 0x18;
    put_file(patch_file, Bytes(tone.begin(), tone.end()));

    const std::string screen = analysis_screen(tone);
    // "-4" takes the two places of "00", so the columns to its right do not move.
    EXPECT_THAT(screen, HasSubstr("\n50 00         50 00         50 -4         50 00         50 00         50 00\n"));
    ASSERT_EQ(run({"show", "1"}), exit_status::done) << err();
    EXPECT_THAT(out(), ::testing::StartsWith(screen + "\nBeyond what a panel sets:\n  DCA 1 env level 3 -4 (the panel sets 0-99)\n"));
    ASSERT_EQ(run({"set", "--list", "1"}), exit_status::done) << err();
    EXPECT_THAT(out(), HasSubstr("dca1.level3     DCA 1 Env Level 3       0-99               -4 (unreachable)\n"));
    // "0-4" is what a minus sign behind a filled-in zero would look like.
    EXPECT_EQ(out().find("0-4"), std::string::npos);
}

// Fall flags no panel sets (it recomputes them before the end step: a step
// falls where its level is below the one before) and a level kept on an end
// step, which the instrument does not play, are named by show and list --check
// as values beyond the panel are. The end step's own fall flag is not played
// and a panel leaves either there.
TEST_F(Verbs, ShowAndListCheckNameFallFlagsAPanelWouldNotSetAndUnplayedEndLevels) {
    Tone odd = testing::initial_tone();
    // The fall flag is the top bit of a step's rate byte: & 0x7F clears it and | 0x80 sets it, and
    // the rate below stays as it is. This gives one wrong flag of either kind.
    odd[byte_map::rate_byte(1, Module::dca, 2)] &= 0x7F;   // level 0 below 99: a panel sets the flag
    odd[byte_map::rate_byte(1, Module::dcw, 4)] |= 0x80;   // level 0 after 0: a panel clears it
    odd[byte_map::rate_byte(2, Module::dco, 8)] &= 0x7F;   // the end step's: either
    odd[byte_map::level_byte(1, Module::dca, 8)] = 0x4E;   // level 50 on the end step
    const Tone panel = testing::initial_tone();
    Bytes bank;
    for (const Tone& tone : {odd, panel}) bank.insert(bank.end(), tone.begin(), tone.end());
    put_file(patch_file, bank);

    ASSERT_EQ(run({"show", "1"}), exit_status::done) << err();
    // Three of the four changes are named. The flag of DCO 2 step 8 is missing on purpose, as it
    // belongs to the end step.
    EXPECT_EQ(out(), analysis_screen(odd) + "\nBeyond what a panel sets:\n"
                                            "  DCW 1 env step 4 fall flag set, level not falling (a panel clears it)\n"
                                            "  DCA 1 env step 2 fall flag clear, level falling (a panel sets it)\n"
                                            "  DCA 1 env level 8 holds 50 at the end step, not played (the panel writes 0)\n");
    ASSERT_EQ(run({"show", "2"}), exit_status::done) << err();
    EXPECT_EQ(out(), analysis_screen(panel));
    surroundings.reset();
    // Without a terminal list --check writes whole lines, so the long sentences can be compared
    // without their breaks.
    prepare = [](testing::TestSurroundings& s) { s.set_terminal(false); };
    ASSERT_EQ(run({"list", "--check"}), exit_status::done) << err();
    EXPECT_THAT(out(), ::testing::StartsWith(
                           "record 1: DCW 1 env step 4 fall flag set, level not falling (a panel clears it)\n"
                           "record 1: DCA 1 env step 2 fall flag clear, level falling (a panel sets it)\n"
                           "record 1: DCA 1 env level 8 holds 50 at the end step, not played (the panel writes 0)\n"
                           "1 record of 2 "));
}

TEST_F(Verbs, ShowOfWhatIsNotThereFails) {
    Bytes bank = bank_file_bytes(3);
    std::fill(bank.begin() + tone_size, bank.begin() + 2 * tone_size, 0);
    put_file(patch_file, bank);
    // An emptied slot has a valid number but no tone, so it gets a message of its own. Neither
    // case may print part of a screen before it fails.
    for (const auto& [what, says] : {std::pair{"4", "there is no record 4: CZPATCH.DAT holds 3 records"},
                                     std::pair{"2", "record 2 is an emptied slot: it holds no tone"}}) {
        EXPECT_EQ(run({"show", what}), exit_status::failed);
        EXPECT_THAT(err(), HasSubstr(says));
        EXPECT_TRUE(out().empty());
    }
}

TEST_F(Verbs, DiffListsTheItemsTwoRecordsDifferInWithTheirValues) {
    Tone plain{};
    std::string name = "PLAIN           ";
    std::copy(name.begin(), name.end(), plain.begin() + name_offset);
    Tone other = plain;
    // The changes go through encode, as an edit would make them. Value 2 of the item "line" is the
    // third choice, shown as 1+1' in the table below, where the plain tone's 0 shows as 1.
    for (const auto& [script, value] : {std::pair{"line", Value{2, ""}}, std::pair{"dco1.rate3", Value{45, ""}},
                                        std::pair{"name", Value{0, "OTHER           "}}})
        ASSERT_TRUE(encode(other, *find_item(script), value).ok) << script;
    Tone companion_only = plain;
    companion_only[19] ^= 0x01;
    Bytes bank;
    for (const Tone& tone : {plain, other, companion_only}) bank.insert(bank.end(), tone.begin(), tone.end());
    put_file(patch_file, bank);

    // The statuses of diff(1): 0 the same, 1 different, 2 trouble.
    ASSERT_EQ(run({"diff", "1", "2"}), exit_status::different) << err();
    // The items come in the panel's order, and the blanks that fill a name to 16 characters are
    // left off inside the quotes.
    EXPECT_EQ(out(), "Record 1 (PLAIN) and record 2 (OTHER) differ in 3 items:\n"
                     "  item                                    record 1  record 2\n"
                     "  line            Line Select             1         1+1'\n"
                     "  dco1.rate3      DCO 1 Env Rate 3        0         45\n"
                     "  name            Tone Name               \"PLAIN\"   \"OTHER\"\n");
    struct Case {
        const char* a;
        const char* b;
        const char* says;
        int status;
    };
    // Records with equal items still count as different when a byte that no item shows differs. A
    // script that trusts the status would otherwise take record 3 for a copy of record 1.
    for (const Case& c : {Case{"1", "1", "Records 1 and 1 hold the same value in every item.\n", exit_status::same},
                          Case{"1", "3", "Records 1 and 3 hold the same value in every item; they differ only in bytes no\n"
                                         "item shows: 19 (dcw1.keyfollow companion).\n", exit_status::different}}) {
        ASSERT_EQ(run({"diff", c.a, c.b}), c.status) << err();
        EXPECT_EQ(out(), c.says);
    }
    EXPECT_EQ(run({"diff", "1", "4"}), exit_status::trouble);
    EXPECT_THAT(err(), HasSubstr("there is no record 4: CZPATCH.DAT holds 3 records"));
}

// The bytes no item shows are listed whenever they differ, beside the items
// that differ too, and the end step's level byte and fall flag, which the
// instrument does not play, are said to be not played.
TEST_F(Verbs, DiffNamesTheBytesNoItemShowsWhateverElseDiffers) {
    Tone plain = testing::initial_tone();
    ASSERT_TRUE(testing::apply_edit(plain, "name=PLAIN").ok);
    Tone other = plain, end_level = plain, end_flag = plain;
    ASSERT_TRUE(testing::apply_edit(other, "name=OTHER").ok);
    // The DCA 1 rate bytes start at 21 and come every second byte, with the levels between them.
    // Step 3 is 21 + 4 = 25, step 8 is 21 + 14 = 35 and its level is 36.
    other[byte_map::rate_byte(1, Module::dca, 3)] |= 0x80;       // byte 25
    end_level[byte_map::level_byte(1, Module::dca, 8)] = 0x4E;   // byte 36: level 50 on the end step
    end_flag[byte_map::rate_byte(1, Module::dca, 8)] &= 0x7F;    // byte 35: the end step's fall flag
    Bytes bank;
    for (const Tone& tone : {plain, other, end_level, end_flag}) bank.insert(bank.end(), tone.begin(), tone.end());
    put_file(patch_file, bank);

    ASSERT_EQ(run({"diff", "1", "2"}), exit_status::different) << err();
    EXPECT_EQ(out(), "Record 1 (PLAIN) and record 2 (OTHER) differ in 1 item:\n"
                     "  item                                    record 1  record 2\n"
                     "  name            Tone Name               \"PLAIN\"   \"OTHER\"\n"
                     "They differ also in bytes no item shows: 25 (dca1 fall flag of step 3).\n");
    ASSERT_EQ(run({"diff", "1", "3"}), exit_status::different) << err();
    // The item reads 0 in both records because an end step is heard as 0. The stored 50 is given
    // in brackets, or the line would show two equal values as a difference.
    EXPECT_EQ(out(), "Record 1 (PLAIN) and record 3 (PLAIN) differ in 1 item:\n"
                     "  item                                    record 1  record 3\n"
                     "  dca1.level8     DCA 1 Env Level 8       0         0 (holds 50, not played)\n");
    ASSERT_EQ(run({"diff", "1", "4"}), exit_status::different) << err();
    EXPECT_EQ(out(), "Records 1 and 4 hold the same value in every item; they differ only in bytes no\n"
                     "item shows: 35 (dca1 fall flag of step 8, not played).\n");
}

// --- pull -------------------------------------------------------------------

std::map<std::string, Bytes> every_file() {
    // Takes the names and contents of the whole directory, so one comparison finds a file that was
    // changed, added or removed. The map sorts by name, which matters because a directory is read
    // in no fixed order.
    std::map<std::string, Bytes> files;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        files[entry.path().filename().string()] = file_bytes(entry.path().string());
    return files;
}

TEST_F(Verbs, PullFillsTheNextWholeBankAndRebuildsTheNames) {
    put_file(patch_file, bank_file_bytes(70));
    // Filled with x so that a name table left alone cannot pass for a rebuilt one.
    put_file(names_file, Bytes(1024, 'x'));
    write_channel(testing::writer(), Channel(2));  // channel 3
    // The second argument is the channel the simulated instrument listens on. It has to match the
    // stored Channel(2), counted from 0, or the pull would get no answer.
    ASSERT_EQ(run({"pull"}, 3), exit_status::done) << err();

    EXPECT_EQ(file_bytes(patch_backup_file), bank_file_bytes(70));
    // 70 records + 58 emptied slots + 64 pulled tones = 192. Unlike an import with loose tones, a
    // pull puts nothing between the old records and the padding.
    ASSERT_EQ(record_count(), 192u);
    for (int i = 70; i < 128; ++i) EXPECT_EQ(record(i), Tone{}) << "record " << i + 1 << " pads to the bank";
    Bytes names;
    for (int location = 0; location < memory_locations; ++location) {
        const Tone pulled = SimCz1::generated_tone(location);
        EXPECT_EQ(record(128 + location), pulled);
        auto name = tone_name(pulled);
        names.insert(names.end(), name.begin(), name.end());
    }
    // The table is rebuilt from the names inside the pulled tones, in the order of the memories,
    // so it describes the instrument as it is now.
    EXPECT_EQ(file_bytes(names_file), names);
    EXPECT_THAT(out(), HasSubstr("64 tones pulled from the CZ-1 on MIDI channel 3 through sim into bank 3 of\nCZPATCH.DAT "
                                 "(records 129-192), after 58 emptied slots to reach the bank;\nCZPATCH.NAM rebuilt."));
    EXPECT_THAT(err(), HasSubstr("Pulling [################################] 64/64\n"));
    EXPECT_EQ(surroundings->cz1.counts().downloads, 64);
}

TEST_F(Verbs, PullIntoAnEmptyDirectoryMakesBankOne) {
    ASSERT_EQ(run({"pull", "7"}, 7), exit_status::done) << err();
    ASSERT_EQ(record_count(), 64u);
    EXPECT_EQ(record(63), SimCz1::generated_tone(63));
    EXPECT_FALSE(std::filesystem::exists(channel_file)) << "the channel given is for this pull only";
    EXPECT_THAT(out(), HasSubstr("into bank 1 of\nCZPATCH.DAT (records 1-64); CZPATCH.NAM"));
}

TEST_F(Verbs, APullCutShortLeavesEveryFileAsItWas) {
    put_file(patch_file, bank_file_bytes(5, 20));
    put_file(names_file, Bytes(1024, 'x'));
    // Taken once and compared after every case. This works only because each cancelled pull leaves
    // the directory alone, so the next one starts from the same files.
    const auto before = every_file();

    struct Case {
        const char* what;
        int cz1_channel;
        std::function<void(TestSurroundings&)> prepare;
        int status;
        const char* says;
    };
    // The table below captures this variable by reference, because the keyboard it is to point to
    // is made anew in each pass of the loop, after the table has been built.
    StdinKeyboard* signal_keyboard = nullptr;
    // The first case gets silence from the channels: the collection has no channel file and uses
    // 1, while the instrument listens on 2. The others stop part way: after 10 finished downloads
    // memory 11 is under way, and after 20 it is memory 21, which is the number the message must
    // name.
    const Case cases[] = {
        {"a key press while the instrument keeps silent", 2,
         [](TestSurroundings& s) { s.screen_keyboard.press_when_idle(" "); }, exit_status::failed,
         "memory 1: Transfer cancelled by a key press"},
        {"a key press part way", 1,
         [](TestSurroundings& s) {
             // The status is read many times while the count of downloads stands at 10. The flag
             // kept inside the mutable lambda makes sure that the key is pressed once.
             s.sim.on_status_read = [&s, pressed = false]() mutable {
                 if (s.cz1.counts().downloads == 10 && !pressed) {
                     s.screen_keyboard.press(' ');
                     pressed = true;
                 }
             };
         },
         exit_status::failed, "memory 11: Transfer cancelled by a key press"},
        {"Ctrl-C part way", 1,
         [&signal_keyboard](TestSurroundings& s) {
             s.keyboard = signal_keyboard;
             s.sim.on_status_read = [&s, raised = false]() mutable {
                 // raise() returns 0 on success, so raised is set only when the signal was really
                 // sent, and it is not sent again while the count stays at 20.
                 if (s.cz1.counts().downloads == 20 && !raised) raised = ::raise(SIGINT) == 0;
             };
         },
         128 + SIGINT, "interrupted at memory 21; nothing was stored."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Lives for one pass, and so outlasts the run() that uses it through signal_keyboard. It
        // must be made before prepare is called, since the lambda reads the pointer then.
        StdinKeyboard keyboard;
        signal_keyboard = &keyboard;
        prepare = c.prepare;
        EXPECT_EQ(run({"pull"}, c.cz1_channel), c.status);
        EXPECT_THAT(err(), HasSubstr(c.says));
        EXPECT_THAT(err(), HasSubstr("nothing was stored"));
        // The success message belongs to a finished pull. Everything about the broken one goes to
        // err(), so redirected output stays empty.
        EXPECT_TRUE(out().empty());
        EXPECT_EQ(every_file(), before);
    }
}

TEST_F(Verbs, PullRefusesABankPastTheLastRecordNumber) {
    put_file(patch_file, {});
    // Grows the empty file to 32705 zeroed records without building them in memory. 32705 is 511 x
    // 64 + 1, so the next whole bank would be records 32769 to 32832, past the highest record
    // number of 32767.
    std::filesystem::resize_file(patch_file, static_cast<std::uintmax_t>(32705) * tone_size);
    EXPECT_EQ(run({"pull"}), exit_status::failed);
    EXPECT_THAT(err(), HasSubstr("would grow to 32832 records, past 32767"));
    EXPECT_FALSE(surroundings->sim.in_uart_mode()) << "refused before the port is opened";
}

}  // namespace
}  // namespace czlib
