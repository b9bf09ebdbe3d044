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

    ASSERT_EQ(run({"import", "SETLIST-INTERLUDE-A.syx", "SETLIST-INTERLUDE-B.syx", "SETLIST-INTERLUDE-A2.syx",
                   "SETLIST-INTERLUDE-B2.syx", "one/pad.syx", "two/pad.syx"}),
              exit_status::done)
        << err();
    ASSERT_EQ(record_count(), 8u);
    std::vector<std::string> names;
    for (int i = 0; i < 8; ++i) names.push_back(tone_name_text(record(i)));
    EXPECT_EQ(names, (std::vector<std::string>{"SETLIST-IN-UDE-A", "SETLIST-IN-UDE-B", "SETLIST-DE-A2 01", "SETLIST-DE-A2 02",
                                               "SETLIST-DE-B2 01", "SETLIST-DE-B2 02", "PAD             ",
                                               "PAD-2           "}));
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
    EXPECT_THAT(err(), HasSubstr("rom.bin: looks like a raw dump of 16 tones; import it with --raw"));
    EXPECT_THAT(err(), Not(HasSubstr("messages")));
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
}

}  // namespace
}  // namespace czlib
