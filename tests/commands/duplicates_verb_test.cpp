// czlib duplicates: the groups of records that play the same.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "commands/verb_fixture.h"
#include "core/exit_status.h"
#include "params/byte_map.h"
#include "params/tones.h"
#include "store/patch_files.h"
#include "store/patch_bank.h"
#include "support/temp_dir.h"

namespace czlib {
namespace {

using testing::Bytes;
using testing::file_bytes;
using testing::put_file;

// Runs the duplicates verb on small banks and compares its report with the groups built into them.
// The tones start from testing::initial_tone and differ in chosen bytes, some played by the
// instrument and some not. Names do not count: records under different names still fall into one
// group. A group counts as the same sound as soon as one member differs in an unplayed byte, and
// as the same bytes otherwise.
struct Duplicates : testing::Verbs {};

// Works on its own copy of the tone. The resize cuts a long name as well as padding a short one,
// so the copy ends within the tone.
Tone named(Tone tone, std::string_view name) {
    std::string padded(name);
    padded.resize(name_length, ' ');
    std::copy(padded.begin(), padded.end(), tone.begin() + name_offset);
    return tone;
}

// A library holds 64 records: the records to keep fill as many as they need.
TEST_F(Duplicates, ProposesLibrariesOfAtMost64RecordsEach) {
    std::vector<Tone> bank;
    for (int sound = 0; sound < 70; ++sound) {
        Tone tone = named(testing::initial_tone(), "PAD");
        tone[5] = static_cast<std::uint8_t>(sound);  // vibrato delay: another sound each
        // Two equal records per sound put sound n in records 2n+1 and 2n+2, 140 records in 70
        // groups.
        bank.insert(bank.end(), 2, tone);
    }
    put_file(patch_file, testing::bank_of(bank));
    prepare = [](testing::TestSurroundings& surroundings) { surroundings.set_terminal(false); };  // whole lines
    ASSERT_EQ(run({"duplicates"}), exit_status::done) << err();
    std::string first, second;
    // The first record of each pair is kept. Groups 0 to 63 give 1, 3 and so on to 127 for the
    // first library, groups 64 to 69 give 129 to 139 for the second. group % 64 is 0 at the head
    // of both lists, which leaves out the comma there.
    for (int group = 0; group < 70; ++group) (group < 64 ? first : second) += (group % 64 ? ", " : "") + std::to_string(2 * group + 1);
    EXPECT_THAT(out(), ::testing::HasSubstr("\nor build 2 libraries (menu choice 6), a library holding 64 records at most:\n" + first +
                                            "\n" + second + "\n"));
}

TEST_F(Duplicates, GroupsTheRecordsThatPlayTheSameAndDeletesNothing) {
    Tone base = testing::initial_tone();
    // With the end at step 4, a change to step 6 is never reached and step 4 is the end step
    // itself; the edits below depend on that.
    ASSERT_TRUE(testing::apply_edit(base, "dca1.end=4").ok);
    Tone other = base;
    other[3] = 5;  // detune: another sound
    Tone after_end = base, falling_end = base, modulated = base;
    after_end[byte_map::rate_byte(1, Module::dca, 6)] = 0x33;       // a step after the end
    falling_end[byte_map::rate_byte(1, Module::dca, 4)] |= 0x80;    // the end step's fall flag
    modulated[byte_map::wave_low_byte(1)] |= 0x20;                  // ring while one line sounds
    Tone two_lines = modulated;
    two_lines[byte_map::line_byte] |= 0x02;  // 1+1': the modulation sounds
    // Record 4 is all zeros and belongs to no group. Record 8 differs from record 7 only in its
    // line byte, yet stands alone, because there the modulation is heard.
    const std::vector<Tone> bank{named(base, "PAD"),        named(other, "LEAD"),      named(base, "PAD COPY"),
                                 Tone{},                    named(after_end, "PAD 2"), named(falling_end, "PAD 3"),
                                 named(modulated, "PAD 4"), named(two_lines, "RING"),  named(other, "LEAD")};
    Bytes file;
    for (const Tone& tone : bank) file.insert(file.end(), tone.begin(), tone.end());
    put_file(patch_file, file);

    ASSERT_EQ(run({"duplicates"}), exit_status::done) << err();
    // The records to delete are the later members of both groups merged in rising order: 3, 5, 6,
    // 7 from PAD and 9 from LEAD.
    EXPECT_EQ(out(),
              "same sound  PAD               1, 3, 5, 6, 7\n"
              "same bytes  LEAD              2, 9\n"
              "2 groups of records that play the same: 1 of the same 128 bytes, 1 of the same\n"
              "sound (differing only in bytes the instrument does not play).\n"
              "To keep the first of each, delete with menu choice 4: 3, 5, 6, 7, 9\n"
              "or build a library (menu choice 6) of: 1, 2\n");
    EXPECT_EQ(file_bytes(patch_file), file);

    testing::TempDir elsewhere;
    // Only PAD and LEAD are left in this bank, and their detune bytes differ.
    put_file(patch_file, Bytes(file.begin(), file.begin() + 2 * tone_size));
    ASSERT_EQ(run({"duplicates"}), exit_status::done) << err();
    EXPECT_EQ(out(), "No two records of CZPATCH.DAT play the same.\n");
}

// The end step's level byte is not played: the envelope falls to 0 there.
TEST_F(Duplicates, RecordsThatDifferOnlyInAnEndStepsLevelPlayTheSame) {
    Tone base = testing::initial_tone();
    ASSERT_TRUE(testing::apply_edit(base, "dcw2.end=5").ok);
    Tone kept_level = base;
    kept_level[byte_map::level_byte(2, Module::dcw, 5)] = 0x40;
    Bytes file;
    for (const Tone& tone : {named(base, "PAD"), named(kept_level, "PAD KEPT")}) file.insert(file.end(), tone.begin(), tone.end());
    put_file(patch_file, file);
    ASSERT_EQ(run({"duplicates"}), exit_status::done) << err();
    EXPECT_THAT(out(), ::testing::StartsWith("same sound  PAD               1, 2\n"));
}

}  // namespace
}  // namespace czlib
