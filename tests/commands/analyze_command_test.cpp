#include "commands/analyze_command.h"
#include "analysis/tone_screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "analysis/tone_records.h"
#include "core/errors.h"
#include "link/mpu.h"
#include "link/transfer.h"
#include "support/screen_console.h"
#include "sim/sim_cz1.h"
#include "support/probed_sim_mpu.h"
#include "shell/menu.h"
#include "commands/pickers.h"
#include "store/patch_bank.h"
#include "store/patch_files.h"
#include "support/temp_dir.h"

namespace czlib {
namespace {

using testing::bank_file_bytes;
using testing::file_bytes;
using testing::make_tone;
using testing::numbered_tone;
using testing::put_file;

constexpr std::int16_t cz1_channel = 0;
constexpr std::int16_t deaf_channel = 5;  // the instrument keeps silent on it

// The analysis screen of `tone` as show_tone draws it.
std::string screen_of(const Tone& tone) {
    ScreenConsole console;
    console.type("x");
    show_tone(console, tone);
    return console.text();
}

bool analysis_drawn(const ScreenConsole& console) { return console.text().find("Tone Name:") != std::string::npos; }

struct AnalyzeCommandTest : ::testing::Test {
    void SetUp() override {
        mpu_reset(sim);
        for (int i = 0; i < memory_locations; ++i) {
            auto entry = name_entry(names, i);
            std::fill(entry.begin(), entry.end(), static_cast<std::uint8_t>('a' + i % 26));
        }
    }

    bool midi_untouched() const { return sim.record().sent.empty(); }

    testing::TempDir dir;
    SimCz1 cz1;
    ProbedSimMpu sim{&cz1};
    ScreenConsole console{100};  // idle soon, so a key meant to cut a stalled exchange comes soon
    Machine machine{console, sim};
    NameTable names{};
};

TEST_F(AnalyzeCommandTest, AsksForTheSourceOfTheTone) {
    console.type("q");
    analyze_command(machine, cz1_channel, names);
    EXPECT_EQ(console.row(2), "Do you want to show a (D)isk patch, a patch from (C)Z memory, or (Q)uit : Q");
    EXPECT_FALSE(analysis_drawn(console));
    EXPECT_TRUE(midi_untouched());
    EXPECT_EQ(console.keys_left(), 0u);
}

TEST_F(AnalyzeCommandTest, GoingBackAtAnyPromptDrawsNothing) {
    put_file(patch_file, bank_file_bytes(3));
    const struct {
        const char* what;
        const char* keys;
    } cases[] = {
        {"Q among refused keys", "x7q"},
        {"Esc at the source prompt", "x\033"},
        {"C, then 0 at the memory prompt", "c0\n"},
        {"D, then 0 at the record prompt and 0 at the bank prompt", "D0\n0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenConsole keys{100};
        Machine on_keys{keys, sim};
        keys.type(c.keys);
        analyze_command(on_keys, cz1_channel, names);
        EXPECT_FALSE(analysis_drawn(keys));
        EXPECT_EQ(keys.keys_left(), 0u);
    }
    EXPECT_TRUE(midi_untouched());
    EXPECT_EQ(file_bytes(patch_file), bank_file_bytes(3));
    EXPECT_FALSE(std::filesystem::exists(patch_backup_file));
}

TEST_F(AnalyzeCommandTest, ShowsTheMemoryNamesBeforeAskingForALocation) {
    console.type("c0\n");
    analyze_command(machine, cz1_channel, names);
    EXPECT_EQ(console.row(2).substr(0, 21), "#01: aaaaaaaaaaaaaaaa");
    EXPECT_EQ(console.row(24), "What CZ patch do you want to show (1-64) or (0) to quit : 0");
}

TEST_F(AnalyzeCommandTest, DrawsAStoredRecord) {
    put_file(patch_file, bank_file_bytes(3));
    console.type("d2\nx");
    analyze_command(machine, cz1_channel, names);
    EXPECT_EQ(console.text(), screen_of(numbered_tone(2)));
    EXPECT_EQ(console.row(1), "Tone Name: TONE 2");
    EXPECT_EQ(console.keys_left(), 0u);
    EXPECT_EQ(file_bytes(patch_file), bank_file_bytes(3));
    EXPECT_TRUE(midi_untouched());
}

TEST_F(AnalyzeCommandTest, DrawsARecordFromAnotherBank) {
    put_file(patch_file, bank_file_bytes(70));
    console.type("d0\n2\n66\nx");
    analyze_command(machine, cz1_channel, names);
    EXPECT_EQ(console.row(1), "Tone Name: TONE 66");
}

TEST_F(AnalyzeCommandTest, DrawsAToneDownloadedFromTheInstrument) {
    Tone tone = make_tone("From the CZ-1", {{0, 0x06}, {3, 30}, {4, 0x04}}, {{21, {{119, 0xFF}}}});
    cz1.set_memory(41, tone);
    NameTable names_before = names;
    console.type("C42\n");
    console.press_when_idle("x");  // a key waiting during the exchange would cut it
    analyze_command(machine, cz1_channel, names);
    EXPECT_EQ(console.text(), screen_of(tone));
    EXPECT_EQ(cz1.counts().downloads, 1);
    EXPECT_EQ(names, names_before);
    EXPECT_EQ(console.keys_left(), 0u);
}

TEST_F(AnalyzeCommandTest, AToneCutShortIsNotDrawn) {
    console.type("c1\n");
    console.press_when_idle("x");
    EXPECT_THROW(analyze_command(machine, deaf_channel, names), TransferCut);
    EXPECT_FALSE(analysis_drawn(console));
    EXPECT_EQ(console.keys_left(), 0u);
}

TEST_F(AnalyzeCommandTest, AnEmptiedSlotIsNamedSoAndNotDrawn) {
    std::vector<std::uint8_t> bank = bank_file_bytes(3);
    std::fill_n(bank.begin() + tone_size, tone_size, 0);
    put_file(patch_file, bank);
    console.type("d2\n");
    try {
        analyze_command(machine, cz1_channel, names);
        ADD_FAILURE() << "an emptied slot was drawn as a tone";
    } catch (const Error& refusal) {
        EXPECT_EQ(std::string(refusal.what()), "record 2 is an emptied slot: it holds no tone");
    }
    EXPECT_FALSE(analysis_drawn(console));
}

}  // namespace
}  // namespace czlib
