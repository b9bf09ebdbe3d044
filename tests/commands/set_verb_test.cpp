// czlib set: items written into a record after a backup, all or none.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "commands/verbs/verbs.h"
#include "core/errors.h"
#include "core/exit_status.h"
#include "params/tones.h"
#include "store/patch_bank.h"
#include "store/patch_files.h"
#include "support/temp_dir.h"

namespace czlib {
namespace {

using ::testing::HasSubstr;
using testing::file_bytes;
using testing::initial_tone;

struct NoInstrument : VerbSurroundings {
    std::ostream& out() override { return out_text; }
    std::ostream& err() override { return err_text; }
    bool err_is_terminal() override { return false; }
    Machine connect() override { throw PortError("set needs no instrument"); }
    Machine connect_full_screen() override { return connect(); }
    std::ostringstream out_text, err_text;
};

struct SetVerb : ::testing::Test {
    void SetUp() override {
        write_patch(0, testing::numbered_tone(1));
        write_patch(1, initial_tone());
        before = file_bytes(patch_file);
    }
    int run(std::vector<std::string> arguments) {
        surroundings = NoInstrument{};
        arguments.insert(arguments.begin(), "set");
        return run_verb(arguments, surroundings);
    }
    testing::TempDir directory;
    NoInstrument surroundings;
    std::vector<std::uint8_t> before;
};

TEST_F(SetVerb, AppliesEveryItemAfterABackup) {
    ASSERT_EQ(run({"2", "dca1.level=12", "name=SOFT PAD", "line=1+1'", "mod1=ring"}), exit_status::done);
    Tone expected = initial_tone();
    for (const char* edit : {"dca1.level=12", "name=SOFT PAD", "line=1+1'", "mod1=ring"})
        ASSERT_TRUE(testing::apply_edit(expected, edit).ok);
    EXPECT_EQ(read_patch(1), expected);
    EXPECT_EQ(read_patch(0), testing::numbered_tone(1));
    EXPECT_EQ(file_bytes(patch_backup_file), before);
    EXPECT_THAT(surroundings.out_text.str(), HasSubstr("  dca1.level      15 -> 12\n"));
    EXPECT_THAT(surroundings.out_text.str(), HasSubstr("Record 2 (SOFT PAD) written; CZPBAK.DAT holds the bank as it was.\n"));
}

struct Refusal {
    std::vector<std::string> arguments;
    int status;
    const char* says;
};

class SetRefusals : public SetVerb, public ::testing::WithParamInterface<Refusal> {};

// A refused item leaves the file as it was, and no backup is made.
TEST_P(SetRefusals, LeaveTheFileAsItWas) {
    const Refusal& refusal = GetParam();
    EXPECT_EQ(run(refusal.arguments), refusal.status);
    EXPECT_THAT(surroundings.err_text.str(), HasSubstr(refusal.says));
    EXPECT_EQ(file_bytes(patch_file), before);
    EXPECT_FALSE(std::filesystem::exists(patch_backup_file));
}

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

TEST_F(SetVerb, ValuesAlreadyHeldWriteNothing) {
    EXPECT_EQ(run({"2", "dca1.level=15"}), exit_status::done);
    EXPECT_THAT(surroundings.out_text.str(), HasSubstr("holds these values already; nothing written"));
    EXPECT_FALSE(std::filesystem::exists(patch_backup_file));
}

TEST_F(SetVerb, ListsEveryItemWithItsRangeAndWithARecordItsValue) {
    ASSERT_EQ(run({"--list"}), exit_status::done);
    std::string listing = surroundings.out_text.str();
    EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), static_cast<long>(items().size()));
    EXPECT_THAT(listing, HasSubstr("line            Line Select             1, 2, 1+1', 1+2'\n"));
    ASSERT_EQ(run({"--list", "2"}), exit_status::done);
    EXPECT_THAT(surroundings.out_text.str(),
                HasSubstr("dca1.level      DCA 1 Level             1-15                                  15\n"));
    EXPECT_THAT(surroundings.out_text.str(), HasSubstr("\"INITIAL TONE\""));
}

}  // namespace
}  // namespace czlib
