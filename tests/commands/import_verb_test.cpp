// Import as real collections need it: one record per sound, names made from
// files told apart, raw dumps, values beyond any panel named.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <span>

#include "commands/verb_fixture.h"
#include "core/exit_status.h"
#include "core/wire.h"
#include "params/cz101_tone.h"
#include "store/patch_bank.h"
#include "store/midi_files.h"
#include "params/tones.h"
#include "store/patch_files.h"
#include "support/line_width.h"
#include "support/temp_dir.h"

namespace czlib {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::Bytes;
using testing::file_bytes;
using testing::numbered_tone;
using testing::put_file;
using testing::record;
using testing::tone_name_text;

struct Import : testing::Verbs {};

// The 264-byte message of a tone in the 128-byte form.
Bytes unnamed_message(const Tone& tone, std::uint8_t location = 0x20) {
    Bytes file;
    cz::append_data_message(file, 0, cz::take_request_101, location, std::span(tone).first(cz::cz101_tone_size));
    return file;
}

Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST_F(Import, AToneWithoutANameIsOneRecordWhateverFileItCameIn) {
    const Bytes message = unnamed_message(numbered_tone(5));
    ASSERT_EQ(message.size(), 264u);
    put_file("a.syx", message);
    put_file("b.syx", message);
    put_file("twice.syx", joined({message, message}));

    ASSERT_EQ(run({"import", "a.syx", "b.syx", "twice.syx"}), exit_status::done) << err();
    EXPECT_EQ(record_count(), 1u);
    EXPECT_THAT(out(), HasSubstr("    =  B                 from b.syx, already record 1\n"));
    EXPECT_THAT(out(), HasSubstr("1 tone added to CZPATCH.DAT as record 1; 3 were already there, as record 1\n(--keep-duplicates"));

    // Against the bank, whose record has a name of its own.
    testing::TempDir elsewhere;
    put_file(patch_file, testing::bank_file_bytes(6));
    put_file("b.syx", message);
    ASSERT_EQ(run({"import", "b.syx"}), exit_status::done) << err();
    EXPECT_EQ(record_count(), 6u);
    EXPECT_THAT(out(), HasSubstr("from b.syx, already record 5\n"));
}

// What an import holds grows with what it adds: the tones that repeat one
// already read are not kept past the first 64 of a file, and are said in one line.
TEST_F(Import, RepeatsPastTheFirst64OfAFileAreSaidInOneLine) {
    put_file("many.syx", testing::syx_of(std::vector<Tone>(100, numbered_tone(1))));
    put_file("more.syx", testing::syx_of(std::vector<Tone>(70, numbered_tone(1))));
    ASSERT_EQ(run({"import", "many.syx", "more.syx"}), exit_status::done) << err();
    EXPECT_EQ(record_count(), 1u);
    const std::string repeat = "    =  TONE 1            from many.syx, already record 1\n";
    EXPECT_THAT(out(), HasSubstr(repeat));
    EXPECT_THAT(out(), HasSubstr("    =  35 more tones from many.syx, already record 1\n"));
    EXPECT_THAT(out(), HasSubstr("    =  6 more tones from more.syx, already record 1\n"));
    std::size_t said = 0;
    for (std::size_t at = out().find("    =  "); at != std::string::npos; at = out().find("    =  ", at + 1)) ++said;
    EXPECT_EQ(said, 64u + 1 + 64 + 1) << out();
    EXPECT_THAT(out(), HasSubstr("1 tone added to CZPATCH.DAT as record 1; 169 were already there, as record 1"));
}

// Tones past what the bank could take are refused as the files are read,
// before the collection is locked: what is held never grows past that.
TEST_F(Import, FilesOfMoreTonesThanTheBankCouldTakeAreRefusedAsTheyAreRead) {
    put_file("many.syx", testing::syx_of(std::vector<Tone>(32768, numbered_tone(1))));
    EXPECT_EQ(run({"import", "--keep-duplicates", "many.syx"}), exit_status::failed);
    EXPECT_EQ(testing::joined_lines(err()), "czlib import: many.syx: the files up to it hold 32768 tones to add, more than "
                                            "CZPATCH.DAT has room for (record numbers stop at 32767); nothing was changed");
    EXPECT_FALSE(std::filesystem::exists(patch_file));
    EXPECT_FALSE(std::filesystem::exists(lock_file)) << "refused before the lock was taken";
}

TEST_F(Import, ANamedToneThatSoundsLikeARecordIsKeptAndSaidToBe) {
    put_file(patch_file, testing::bank_file_bytes(3));
    Tone renamed = numbered_tone(2);
    std::fill(renamed.begin() + name_offset, renamed.end(), 'X');
    put_file("named.syx", testing::syx_of({renamed, numbered_tone(3)}));

    ASSERT_EQ(run({"import", "named.syx"}), exit_status::done) << err();
    EXPECT_EQ(record_count(), 4u);
    EXPECT_EQ(record(3), renamed);
    EXPECT_THAT(out(), HasSubstr("    4  XXXXXXXXXXXXXXXX  from named.syx; same sound as 2 TONE 2\n"));
    EXPECT_THAT(out(), HasSubstr("already record 3\n"));
}

TEST_F(Import, NamesMadeFromFilesAreToldApart) {
    std::filesystem::create_directories("one");
    std::filesystem::create_directories("two");
    put_file("SETLIST-INTERLUDE-A.syx", unnamed_message(numbered_tone(1)));
    put_file("SETLIST-INTERLUDE-B.syx", unnamed_message(numbered_tone(2)));
    put_file("SETLIST-INTERLUDE-A2.syx", joined({unnamed_message(numbered_tone(3)), unnamed_message(numbered_tone(4))}));
    put_file("SETLIST-INTERLUDE-B2.syx", joined({unnamed_message(numbered_tone(5)), unnamed_message(numbered_tone(6))}));
    put_file("one/pad.syx", unnamed_message(numbered_tone(7)));
    put_file("two/pad.syx", unnamed_message(numbered_tone(8)));
    put_file("pad-2.syx", unnamed_message(numbered_tone(9)));
    put_file("pad-3.syx", unnamed_message(numbered_tone(10)));
    std::filesystem::create_directories("three");
    put_file("three/pad.syx", unnamed_message(numbered_tone(11)));

    ASSERT_EQ(run({"import", "SETLIST-INTERLUDE-A.syx", "SETLIST-INTERLUDE-B.syx", "SETLIST-INTERLUDE-A2.syx",
                   "SETLIST-INTERLUDE-B2.syx", "one/pad.syx", "two/pad.syx", "pad-2.syx", "pad-3.syx", "three/pad.syx"}),
              exit_status::done)
        << err();
    ASSERT_EQ(record_count(), 11u);
    std::vector<std::string> names;
    for (int i = 0; i < 11; ++i) names.push_back(tone_name_text(record(i)));
    // A name another file's name took already is passed over as well.
    EXPECT_EQ(names, (std::vector<std::string>{"SETLIST-IN-UDE-A", "SETLIST-IN-UDE-B", "SETLIST-DE-A2 01", "SETLIST-DE-A2 02",
                                               "SETLIST-DE-B2 01", "SETLIST-DE-B2 02", "PAD             ",
                                               "PAD-2           ", "PAD-2-2         ", "PAD-3           ",
                                               "PAD-4           "}));
}

TEST_F(Import, ARawDumpIsTakenWithRawAndNamedForWhatItIsWithout) {
    Bytes dump;
    for (int i = 1; i <= 16; ++i) {
        const Tone tone = numbered_tone(i);
        dump.insert(dump.end(), tone.begin(), tone.begin() + cz::cz101_tone_size);
    }
    dump[0] = 0x00;  // no F0 at its start
    ASSERT_EQ(dump.size(), 2048u);
    put_file("rom.bin", dump);

    EXPECT_EQ(run({"import", "rom.bin"}), exit_status::failed);
    EXPECT_THAT(err(), HasSubstr("rom.bin: no tone message (a raw dump of 16 tones, it seems: import\nit with --raw); skipped"));
    EXPECT_FALSE(std::filesystem::exists(patch_file));

    ASSERT_EQ(run({"import", "--raw", "rom.bin"}), exit_status::done) << err();
    ASSERT_EQ(record_count(), 16u);
    EXPECT_EQ(tone_name_text(record(0)), "ROM 01          ");
    EXPECT_EQ(tone_name_text(record(15)), "ROM 16          ");
    EXPECT_TRUE(std::equal(dump.begin() + 128, dump.begin() + 256, record(1).begin()));

    // Records of 144 bytes keep their names.
    testing::TempDir elsewhere;
    Bytes records;
    for (int i = 1; i <= 3; ++i) {
        const Tone tone = numbered_tone(i);
        records.insert(records.end(), tone.begin(), tone.end());
    }
    put_file("backup.dat", records);
    ASSERT_EQ(run({"import", "--raw", "backup.dat"}), exit_status::done) << err();
    ASSERT_EQ(record_count(), 3u);
    EXPECT_EQ(record(2), numbered_tone(3));

    put_file("odd.bin", Bytes(200, 0x01));
    EXPECT_EQ(run({"import", "--raw", "odd.bin"}), exit_status::failed);
    EXPECT_THAT(err(), HasSubstr("odd.bin: 200 bytes are no whole number of 128-byte tones or\n144-byte records"));
}

// A length of 1,152 bytes or a multiple of it holds 144-byte records (8 in
// 1,152) as well as 128-byte tones (9): records when every name is printable
// ASCII, 0x20-0x7E, tones otherwise.
TEST_F(Import, ARawDumpOfBothLengthsIsRecordsOnlyWhenEveryNameIsPrintable) {
    struct Case {
        const char* what;
        std::size_t records;
        std::size_t at;  // in the last record's name
        std::uint8_t byte;
        bool as_records;
    };
    const Case cases[] = {
        {"8 records with printable names", 8, 0, ' ', true},
        {"16 records with printable names", 16, 15, '~', true},
        {"8 records, a name with 0x7F", 8, 15, 0x7F, false},
        {"16 records, a name with 0x1F", 16, 0, 0x1F, false},
        {"8 records, a name with 0x80", 8, 3, 0x80, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempDir elsewhere;
        Bytes dump;
        for (std::size_t i = 1; i <= c.records; ++i) {
            Tone tone = numbered_tone(static_cast<int>(i));
            tone[0] = 0x00;  // no F0 at its start
            dump.insert(dump.end(), tone.begin(), tone.end());
        }
        dump[dump.size() - name_length + c.at] = c.byte;
        ASSERT_EQ(dump.size() % 1152, 0u);
        put_file("dump.bin", dump);
        ASSERT_EQ(run({"import", "--raw", "dump.bin"}), exit_status::done) << err();
        const std::size_t tones = dump.size() / (c.as_records ? tone_size : cz::cz101_tone_size);
        ASSERT_EQ(record_count(), tones);
        for (std::size_t i = 0; i < tones; ++i) {
            const std::size_t size = c.as_records ? tone_size : cz::cz101_tone_size;
            EXPECT_TRUE(std::equal(dump.begin() + static_cast<long>(i * size), dump.begin() + static_cast<long>((i + 1) * size),
                                   record(static_cast<int>(i)).begin()))
                << "tone " << i;
        }
        if (!c.as_records) {
            EXPECT_EQ(tone_name_text(record(0)), "DUMP 01         ");
        }
    }
}

// Plain text lines, `lines` of them, `length` bytes each with the line end.
Bytes text_lines(std::size_t lines, std::size_t length) {
    Bytes text;
    for (std::size_t line = 0; line < lines; ++line) {
        std::string row = "NAME " + std::to_string(line + 1);
        row.resize(length - 2, ' ');
        text.insert(text.end(), row.begin(), row.end());
        text.insert(text.end(), {'\r', '\n'});
    }
    return text;
}

// A bank of 16 unnamed tones in messages, 264 bytes each, for memories A1-B8
// of a CZ-1 (at 0x20-0x2F they would be a CZ-101's memory image).
Bytes unnamed_bank() {
    Bytes bank;
    for (int i = 0; i < 16; ++i) {
        const Bytes message = unnamed_message(numbered_tone(i + 1), static_cast<std::uint8_t>(i));
        bank.insert(bank.end(), message.begin(), message.end());
    }
    return bank;
}

// A MIDI file of one tone message, made 384 bytes long by a chunk of another kind.
Bytes midi_file_of_384_bytes() {
    Bytes file = testing::midi::midi_file_of({unnamed_message(numbered_tone(1))});
    const Bytes filler = testing::midi::chunk("XFIL", Bytes(384 - file.size() - 8, 0x00), static_cast<std::uint32_t>(384 - file.size() - 8));
    file.insert(file.end(), filler.begin(), filler.end());
    return file;
}

// The CZ-1's own save image: 64 tone messages and 64 operation memories, 22,016 bytes.
Bytes instrument_image() {
    Bytes file;
    for (int memory = 0; memory < 64; ++memory) cz::append_tone_message(file, numbered_tone(memory + 1), 0, static_cast<std::uint8_t>(memory));
    for (int memory = 0; memory < 64; ++memory)
        cz::append_data_message(file, 0, cz::take_request_operation, static_cast<std::uint8_t>(memory), OperationMemory{});
    return file;
}

// --raw takes only what holds no messages, no text and no library: each of
// these has a length of whole 128-byte tones and is refused for what it is.
TEST_F(Import, RawRefusesWhatIsPlainlyNoRawDumpSayingWhatItIs) {
    struct Case {
        const char* file;
        Bytes bytes;
        const char* says;
    };
    const Case cases[] = {
        {"bank.syx", unnamed_bank(), "bank.syx: import it without --raw: system exclusive messages from\nits first byte (F0), 16 tone messages in them; nothing was changed"},
        {"song.mid", midi_file_of_384_bytes(), "song.mid: import it without --raw: a MIDI file (it begins with\nMThd), 1 tone message in it; nothing was changed"},
        {"backup.syx", instrument_image(), "backup.syx: import it without --raw: an instrument image, 64 tones\nin system exclusive messages; nothing was changed"},
        {"CZNAMES3.TXT", text_lines(83, 128), "CZNAMES3.TXT: printable text, no raw dump; nothing was changed"},
        {"empty.bin", {}, "empty.bin: empty, no raw dump; nothing was changed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        testing::TempDir elsewhere;
        ASSERT_EQ(c.bytes.size() % cz::cz101_tone_size, 0u);
        put_file(c.file, c.bytes);
        EXPECT_EQ(run({"import", "--raw", c.file}), exit_status::failed);
        EXPECT_THAT(err(), HasSubstr(c.says));
        EXPECT_FALSE(std::filesystem::exists(patch_file));
    }
}

// A library file: libraries 1 and 2, the second empty.
Bytes library_file_bytes() {
    Bytes library(256, 0x00);
    for (std::size_t entry = 0; entry < 64; ++entry) library[2 * entry] = static_cast<std::uint8_t>(entry + 1);
    return library;
}

TEST_F(Import, AFileThatHoldsNoToneIsNamedAndSkippedAndTheRestIsImported) {
    std::filesystem::create_directory("folder");
    put_file("folder/a.syx", testing::syx_of({numbered_tone(1)}));
    put_file("folder/b.syx", unnamed_message(numbered_tone(2)));
    put_file("folder/CZNAMES3.TXT", text_lines(83, 128));
    put_file("folder/names.txt", text_lines(3, 20));
    ASSERT_EQ(run({"import", "folder/CZNAMES3.TXT", "folder/a.syx", "folder/b.syx", "folder/names.txt"}), exit_status::done) << err();
    ASSERT_EQ(record_count(), 2u);
    EXPECT_EQ(record(0), numbered_tone(1));
    EXPECT_EQ(err(), "czlib import: folder/CZNAMES3.TXT: no tone (text); skipped\n"
                     "czlib import: folder/names.txt: no tone (text); skipped\n");
    EXPECT_THAT(out(), HasSubstr("2 tones added to CZPATCH.DAT as records 1-2; skipped: 2 files with no tone.\n"));

    // A library file and an empty one, as the text: none holds a tone, so nothing is changed.
    testing::TempDir elsewhere;
    put_file("CZPATCH.LIB", library_file_bytes());
    put_file("empty.syx", {});
    put_file("names.txt", text_lines(3, 20));
    EXPECT_EQ(run({"import", "CZPATCH.LIB", "empty.syx", "names.txt"}), exit_status::failed);
    EXPECT_EQ(err(), "czlib import: CZPATCH.LIB: no tone (library file); skipped\n"
                     "czlib import: empty.syx: no tone (empty); skipped\n"
                     "czlib import: names.txt: no tone (text); skipped\n"
                     "czlib import: no tone found in CZPATCH.LIB, empty.syx, names.txt; nothing was\nchanged\n");
    EXPECT_FALSE(std::filesystem::exists(patch_file));
}

// What was not taken though it may hold tones (a raw dump, a file that
// cannot be read) is said, the rest imported, and the import exits 1.
TEST_F(Import, AFileNotTakenThatMayHoldTonesMakesTheImportExitOne) {
    Bytes dump;
    for (int i = 1; i <= 2; ++i) {
        const Tone tone = numbered_tone(i);
        dump.insert(dump.end(), tone.begin(), tone.begin() + cz::cz101_tone_size);
    }
    put_file("rom.bin", dump);
    put_file("good.syx", testing::syx_of({numbered_tone(5)}));
    EXPECT_EQ(run({"import", "rom.bin", "good.syx", "missing.syx"}), exit_status::failed);
    ASSERT_EQ(record_count(), 1u);
    EXPECT_EQ(record(0), numbered_tone(5));
    EXPECT_EQ(err(), "czlib import: rom.bin: no tone message (a raw dump of 2 tones, it seems: import\nit with --raw); skipped\n"
                     "czlib import: missing.syx: cannot open: No such file or directory; skipped\n");
    EXPECT_THAT(out(), HasSubstr("1 tone added to CZPATCH.DAT as record 1; skipped: 1 file with no tone, 1 file\nthat could not be read.\n"));
}

TEST_F(Import, ValuesBeyondAnyPanelAreNamedAndKept) {
    Tone odd = numbered_tone(1);
    odd[11] = 0xFF;  // vibrato depth
    put_file(patch_file, testing::bank_file_bytes(2));
    put_file("odd.syx", testing::syx_of({odd}));
    ASSERT_EQ(run({"import", "odd.syx"}), exit_status::done) << err();
    EXPECT_EQ(record(2), odd);
    EXPECT_THAT(out(), HasSubstr("record 3: vibrato depth 255 (the panel sets 0-99)\n"));

    ASSERT_EQ(run({"list", "--check"}), exit_status::done) << err();
    EXPECT_THAT(out(), HasSubstr("record 3: vibrato depth 255 (the panel sets 0-99)\n"));

    // The count agrees with its verb.
    testing::TempDir elsewhere;
    Tone in_panel = testing::initial_tone(), beyond = in_panel;
    beyond[11] = 0xFF;
    put_file(patch_file, testing::bank_of({in_panel, in_panel, beyond, in_panel, in_panel}));
    ASSERT_EQ(run({"list", "--check"}), exit_status::done) << err();
    EXPECT_THAT(out(), HasSubstr("\n1 record of 5 holds values beyond what any panel sets.\n"));
    beyond[5] = 0xFF;
    put_file(patch_file, testing::bank_of({in_panel, beyond, beyond}));
    ASSERT_EQ(run({"list", "--check"}), exit_status::done) << err();
    EXPECT_THAT(out(), HasSubstr("\n2 records of 3 hold values beyond what any panel sets.\n"));
}

}  // namespace
}  // namespace czlib
