// czlib set: items written into a record after a backup, all or none.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "commands/verb_fixture.h"
#include "support/other_czlib.h"
#include "core/errors.h"
#include "core/exit_status.h"
#include "params/byte_map.h"
#include "params/tones.h"
#include "store/patch_bank.h"
#include "store/patch_files.h"
#include "support/temp_dir.h"
#include "support/test_writer.h"

namespace czlib {
namespace {

using ::testing::HasSubstr;
using testing::file_bytes;
using testing::initial_tone;

struct SetVerb : testing::Verbs {
    // Record 2 is the one most tests change; record 1 holds another tone, to show that a neighbour
    // is left alone. The order matters: the backup is removed after both writes, so that one found
    // later is the verb's own, and the bank is read last, so that `before` is what the verb starts
    // from.
    void SetUp() override {
        write_patch(testing::writer(), RecordIndex(0), testing::numbered_tone(1));
        write_patch(testing::writer(), RecordIndex(1), initial_tone());
        std::filesystem::remove(patch_backup_file);  // no backup before the verb
        before = file_bytes(patch_file);
    }
    // Puts the verb's name in front of the arguments and gives back the exit status; the reports
    // are then read through out() and err().
    int set(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "set");
        return run(arguments);
    }
    std::vector<std::uint8_t> before;
};

TEST_F(SetVerb, AppliesEveryItemAfterABackup) {
    // Records are numbered from 1 on the command line and from 0 in RecordIndex, so "2" here is
    // RecordIndex(1) below.
    ASSERT_EQ(set({"2", "dca1.level=12", "name=SOFT PAD", "line=1+1'", "mod1=ring"}), exit_status::done);
    Tone expected = initial_tone();
    // The expected tone is built by the same edits in the same order. The order counts, because
    // ring modulation is refused until the line select is a two-line mode such as 1+1'.
    for (const char* edit : {"dca1.level=12", "name=SOFT PAD", "line=1+1'", "mod1=ring"})
        ASSERT_TRUE(testing::apply_edit(expected, edit).ok);
    EXPECT_EQ(read_patch(RecordIndex(1)), expected);
    EXPECT_EQ(read_patch(RecordIndex(0)), testing::numbered_tone(1));
    // The backup must equal the bank from before the whole command, not a state between two of its
    // items.
    EXPECT_EQ(file_bytes(patch_backup_file), before);
    EXPECT_THAT(out(), HasSubstr("  dca1.level      15 -> 12\n"));
    EXPECT_THAT(out(), HasSubstr("Record 2 (SOFT PAD) written; CZPBAK.DAT holds the bank as it was.\n"));
}

struct Refusal {
    std::vector<std::string> arguments;
    int status;
    const char* says;
};

// Being derived from SetVerb, every case gets a freshly written bank from SetUp, and no refusal
// can hide behind the one before it.
class SetRefusals : public SetVerb, public ::testing::WithParamInterface<Refusal> {};

// A refused item leaves the file as it was, and no backup is made.
TEST_P(SetRefusals, LeaveTheFileAsItWas) {
    const Refusal& refusal = GetParam();
    EXPECT_EQ(set(refusal.arguments), refusal.status);
    EXPECT_THAT(err(), HasSubstr(refusal.says));
    EXPECT_EQ(file_bytes(patch_file), before);
    EXPECT_FALSE(std::filesystem::exists(patch_backup_file));
}

// Two of the cases put a valid dca1.level=12 ahead of the item that is refused, which shows that a
// good item is not kept when a later one fails. A value the tone cannot take and a missing record
// give `failed`; an unknown item, one without a value, or no item at all gives `usage_error`.
INSTANTIATE_TEST_SUITE_P(
    Set, SetRefusals,
    ::testing::Values(
        Refusal{{"2", "dca1.level=12", "dca1.level=16"}, exit_status::failed,
                "czlib set: dca1.level=16: DCA 1 Level takes 1-15; record 2 was left as it was\n"},
        Refusal{{"2", "name=soft pad"}, exit_status::failed, "name=soft pad: "},
        Refusal{{"2", "line=2", "mod1=ring"}, exit_status::failed, "modulation needs line select 1+1' or 1+2'"},
        Refusal{{"2", "dca1.sustain=8"}, exit_status::failed, "the end step cannot be the sustain step"},
        Refusal{{"2", "dca1.level=12", "dca9.level=1"}, exit_status::usage_error, "there is no item 'dca9.level'"},
        Refusal{{"2", "dca1.level"}, exit_status::usage_error, "'dca1.level' is not ITEM=VALUE"},
        Refusal{{"3", "dca1.level=1"}, exit_status::failed, "there is no record 3"},
        Refusal{{"2"}, exit_status::usage_error, "give at least one ITEM=VALUE"}));

// A single-line mode keeps the modulation, as the instrument does: back in
// a two-line mode the tone is the one it was, byte for byte.
TEST_F(SetVerb, ASingleLineModeAndBackGivesTheToneBack) {
    ASSERT_EQ(set({"2", "line=1+2'", "mod1=ring"}), exit_status::done);
    const Tone ring_modulated = read_patch(RecordIndex(1)).value();
    ASSERT_EQ(set({"2", "line=1"}), exit_status::done);
    // One byte is compared here, not the whole tone, because the line select has been changed and
    // is put back only by the next command.
    EXPECT_EQ(read_patch(RecordIndex(1)).value()[15], ring_modulated[15]);
    ASSERT_EQ(set({"2", "line=1+2'"}), exit_status::done);
    EXPECT_EQ(read_patch(RecordIndex(1)), ring_modulated);
}

// END on the sustain step is taken; the step keeps its sustain.
TEST_F(SetVerb, TheEndGoesOnTheSustainStep) {
    ASSERT_EQ(set({"2", "dca1.end=1"}), exit_status::done) << err();
    Tone expected = initial_tone();
    // Step 1 is stored as 0, and this is the only byte that may differ from the initial tone.
    expected[20] = 0x00;
    EXPECT_EQ(read_patch(RecordIndex(1)), expected);
}

// The instrument recomputes the fall flags before the end step after every
// rate and level, and writes a companion with its value: set names every
// byte it changed beyond the items it lists.
TEST_F(SetVerb, NamesEveryByteItChangedBeyondTheItems) {
    Tone flagged = initial_tone();
    // The top bit of a rate byte is the fall flag. It is set here on three steps that do not fall,
    // so that the recomputing has something to correct.
    for (int step : {3, 4, 5}) flagged[byte_map::rate_byte(1, Module::dca, step)] |= 0x80;  // levels 0 after 0: no fall
    write_patch(testing::writer(), RecordIndex(1), flagged);
    // The edit is to step 2 alone, yet the flags of steps 3, 4 and 5 change with it; they are
    // reported together on one row, after the item itself.
    ASSERT_EQ(set({"2", "dca1.rate2=40"}), exit_status::done) << err();
    EXPECT_THAT(out(), ::testing::StartsWith("  dca1.rate2      50 -> 40\n"
                                             "  dca1            fall flags of steps 3, 4, 5 recomputed, as the instrument does\n"
                                             "Record 2 (INITIAL TONE) written;"));
    // Two items, each with a companion: the rows for the items come first, in the order given, and
    // the rows for the companions follow in the same order.
    ASSERT_EQ(set({"2", "vibrato.rate=10", "dcw2.keyfollow=3"}), exit_status::done) << err();
    EXPECT_THAT(out(), ::testing::StartsWith("  vibrato.rate    0 -> 10\n"
                                             "  dcw2.keyfollow  0 -> 3\n"
                                             "  vibrato.rate    companion set from the value, as the instrument does\n"
                                             "  dcw2.keyfollow  companion set from the value, as the instrument does\n"
                                             "Record 2"));
    // Raising step 3 from 0 to 20 makes step 4, still at level 0, a fall. Its flag is therefore
    // the one that changes, and the report names a single step.
    ASSERT_EQ(set({"2", "dca1.level3=20"}), exit_status::done) << err();
    EXPECT_THAT(out(), ::testing::StartsWith("  dca1.level3     0 -> 20\n"
                                             "  dca1            fall flag of step 4 recomputed, as the instrument does\n"
                                             "Record 2"));
    Tone muted = initial_tone();
    // The bytes are set directly, so that the record holds the mute bit before the verb runs.
    // Taking the modulation away must then clear that bit too and say so on its own row.
    muted[byte_map::line_byte] = 0x02, muted[byte_map::wave_low_byte(1)] = 0x24;  // 1+1', ring and the mute bit
    write_patch(testing::writer(), RecordIndex(1), muted);
    ASSERT_EQ(set({"2", "mod1=none"}), exit_status::done) << err();
    EXPECT_THAT(out(), ::testing::StartsWith("  mod1            ring -> none\n"
                                             "  mod1            line 1 mute bit cleared, as the instrument does\n"
                                             "Record 2"));
}

TEST_F(SetVerb, WaitsForTheLockAndGivesUpLeavingTheFile) {
    testing::OtherCzlib other([](const CollectionWriter&) {}, 5000);
    // The wait is cut to 100 ms so that the verb gives up while the other process still has the
    // lock. The callback given to that process writes nothing, so any change to the file would be
    // the verb's.
    prepare = [](testing::TestSurroundings& s) { s.lock_wait_time = std::chrono::milliseconds(100); };
    EXPECT_EQ(set({"2", "dca1.level=12"}), exit_status::failed);
    EXPECT_THAT(err(), HasSubstr("czlib set: CZPATCH.DAT: not changed: another czlib"));
    EXPECT_EQ(file_bytes(patch_file), before);
}

TEST_F(SetVerb, ValuesAlreadyHeldWriteNothing) {
    // The initial tone's level is 15 already. Asking for it again succeeds, but it leaves no
    // backup, since a backup belongs to a write.
    EXPECT_EQ(set({"2", "dca1.level=15"}), exit_status::done);
    EXPECT_THAT(out(), HasSubstr("holds these values already; nothing written"));
    EXPECT_FALSE(std::filesystem::exists(patch_backup_file));
}

TEST_F(SetVerb, ListsEveryItemWithItsRangeAndWithARecordItsValue) {
    ASSERT_EQ(set({"--list"}), exit_status::done);
    std::string listing = out();
    // Without a record there are no values to place, so each item takes exactly one row even on a
    // terminal.
    EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), static_cast<long>(items().size()));
    EXPECT_THAT(listing, HasSubstr("line            Line Select             1, 2, 1+1', 1+2'\n"));
    ASSERT_EQ(set({"--list", "2"}), exit_status::done);
    EXPECT_THAT(out(), HasSubstr("dca1.level      DCA 1 Level             1-15               15\n"));
    // The name row is 76 characters wide before its value, and the quoted name would add 14 more.
    // The value therefore goes to the next row behind 59 spaces, the same column where the 15 of
    // dca1.level stands.
    EXPECT_THAT(out(), HasSubstr("name            Tone Name               16 characters: A-Z 0-9 space * - / .\n" +
                                 std::string(59, ' ') + "\"INITIAL TONE\"\n"))
        << "a value that would pass column 80 on the row below, in its column";
}

}  // namespace
}  // namespace czlib
