// The verbs that talk to the instrument: send, get, listen, backup, restore
// and browse, each against the simulated CZ-1.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "commands/instrument_fixture.h"
#include "core/exit_status.h"
#include "store/channel_file.h"
#include "store/names_file.h"
#include "store/patch_bank.h"
#include "store/patch_files.h"

namespace czlib::testing {
namespace {

using ::testing::HasSubstr;
using Bytes = std::vector<std::uint8_t>;

TEST_F(InstrumentVerbs, UsageErrorsOpenNoPortAndTouchNothing) {
    put_file(patch_file, bank_file_bytes(3));
    const std::vector<std::vector<std::string>> lines = {
        {"send"}, {"send", "0"}, {"send", "x"}, {"send", "1", "65"}, {"send", "1", "0"}, {"send", "1", "2", "3"},
        {"get"},  {"get", "65"}, {"get", "1", "2"},
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(::testing::PrintToString(line));
        EXPECT_EQ(run(line), exit_status::usage_error);
        EXPECT_THAT(err(), HasSubstr("Usage: czlib " + line[0]));
        EXPECT_FALSE(surroundings.sim.in_uart_mode()) << "no port opened";
    }
    EXPECT_EQ(file_bytes(patch_file), bank_file_bytes(3));
    EXPECT_FALSE(std::filesystem::exists(patch_backup_file));
}

TEST_F(InstrumentVerbs, SendToAMemoryStoresTheToneAndNamesIt) {
    put_file(patch_file, bank_file_bytes(3));
    put_file(names_file, Bytes(1024, 'x'));
    ASSERT_EQ(run({"send", "2", "12"}), exit_status::done) << err();
    EXPECT_EQ(cz1().memory(11), numbered_tone(2));
    EXPECT_EQ(cz1().memory(10), SimCz1::generated_tone(10));
    Bytes names = file_bytes(names_file);
    ASSERT_EQ(names.size(), 1024u);
    EXPECT_EQ(tone_name_text(numbered_tone(2)), std::string(names.begin() + 11 * 16, names.begin() + 12 * 16));
    EXPECT_EQ(std::count(names.begin(), names.end(), 'x'), 63 * 16);
    EXPECT_EQ(out(), "Record 2 (TONE 2) sent to the CZ-1's memory 12 (B4) on MIDI channel 1; CZPATCH.NAM names it.\n");
    EXPECT_FALSE(std::filesystem::exists(patch_backup_file)) << "the bank is only read";
}

TEST_F(InstrumentVerbs, SendRefusesWhatIsNoTone) {
    Bytes bank = bank_file_bytes(3);
    std::fill(bank.begin() + tone_size, bank.begin() + 2 * tone_size, 0);
    put_file(patch_file, bank);
    struct Case {
        const char* record;
        const char* says;
    };
    for (const Case& c : {Case{"4", "there is no record 4: CZPATCH.DAT holds 3 records"},
                          Case{"2", "record 2 is an emptied slot"}}) {
        EXPECT_EQ(run({"send", c.record, "1"}), exit_status::failed);
        EXPECT_THAT(err(), HasSubstr(c.says));
    }
    EXPECT_EQ(cz1().counts().uploads, 0);
    EXPECT_FALSE(std::filesystem::exists(names_file));
}

TEST_F(InstrumentVerbs, GetAppendsOneMemoryAfterABackup) {
    put_file(patch_file, bank_file_bytes(3));
    write_channel(0);
    ASSERT_EQ(run({"get", "9"}), exit_status::done) << err();
    EXPECT_EQ(file_bytes(patch_backup_file), bank_file_bytes(3));
    ASSERT_EQ(record_count(), 4u);
    EXPECT_EQ(read_patch(3), SimCz1::generated_tone(8));
    EXPECT_EQ(out(), "    4  WARM   STRING 09  from memory 9 (B1) of the CZ-1 on MIDI channel 1\n");
}

}  // namespace
}  // namespace czlib::testing
