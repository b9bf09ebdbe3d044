// Choice 3 in a real terminal: a record from the patch bank file on the
// analysis screen as a person sees it, rows past column 80 wrapping as they
// do on the in-memory screen.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "analysis/tone_records.h"
#include "analysis/tone_screen.h"
#include "e2e/terminal.h"
#include "support/screen_console.h"
#include "support/temp_dir.h"

namespace czlib::e2e {
namespace {

// Gives each test its own directory, with the bank file written before czlib starts in it. As a
// fixture member the directory outlives the terminal, which is a local of the test body.
class AnalysisEndToEnd : public ::testing::Test {
protected:
    // Records lie back to back without a header, so the order of the list gives the record
    // numbers, from 1.
    void store_records(std::initializer_list<Tone> tones) const {
        std::ofstream out(directory_.path() / "CZPATCH.DAT", std::ios::binary);
        for (const Tone& tone : tones) out.write(reinterpret_cast<const char*>(tone.data()), tone.size());
        ASSERT_TRUE(out.good());
    }

    // Returns once the menu waits for a choice, so that keys sent next find it ready. The check is
    // an EXPECT because a fatal ASSERT cannot stand in a function that returns a value.
    std::unique_ptr<Terminal> start_at_menu() const {
        TerminalRun run;
        run.directory = directory_.path();
        run.args = {"--midi=sim"};
        auto terminal = std::make_unique<Terminal>(run);
        EXPECT_TRUE(terminal->wait_for_row(18, "Choice:")) << terminal->screen();
        return terminal;
    }

    testing::TempDir directory_;
};

TEST_F(AnalysisEndToEnd, ChoiceThreeShowsAStoredRecord) {
    Tone tone = testing::tone_running_past_column_80();
    // The tone under test is the second record, so showing the first by mistake would fail the
    // checks.
    store_records({testing::make_tone("Brass Ensemble 1", {}), tone});
    auto terminal = start_at_menu();

    terminal->send("3");
    ASSERT_TRUE(terminal->wait_for_text("Do you want to show a (D)isk patch, a patch from (C)Z memory, or (Q)uit :"))
        << terminal->screen();
    terminal->send("d");
    ASSERT_TRUE(terminal->wait_for_text("Choose a CZ patch to use (1-2)")) << terminal->screen();
    EXPECT_NE(terminal->screen().find("#02: Synth-Bass 02"), std::string::npos) << terminal->screen();
    terminal->send("2\r");
    // Row 25 holds the closing prompt; waiting for it lets the rows above be read as finished.
    ASSERT_TRUE(terminal->wait_for_row(25, "Press any key to go on.")) << terminal->screen();
    EXPECT_EQ(terminal->row(21), "00 00 END     00 00         00 00         00 00         00 00         105 -27 S");

    EXPECT_EQ(terminal->row(1), "Tone Name: Synth-Bass 02");
    EXPECT_EQ(terminal->row(3), "Line Select: 2        Octave: +1      Modulation: Noise Modulation");
    EXPECT_EQ(terminal->row(4), "Detune: (+) Octave=21 Note=3 Fine=15  Vibrato: Wave=4 Del=255 Rate=255 Dep=255");
    EXPECT_EQ(terminal->row(5), "");
    EXPECT_EQ(terminal->row(6), "DCO 1 Waveform: First=2 Second=1      DCO 2 Waveform: First=8 Second=8");
    EXPECT_EQ(terminal->row(12), "DCO 1 Env:    DCW 1 Env:    DCA 1 Env:    DCO 2 Env:    DCW 2 Env:    DCA 2 Env:");
    // The six envelopes stand 14 columns apart, the last from column 71, so "105 -1 SUS" with its
    // 10 characters ends exactly at column 80.
    EXPECT_EQ(terminal->row(14), "00 00         00 00         00 00 END     00 00         00 00 END     105 -1 SUS");
    EXPECT_EQ(terminal->row(15), "00 00         00 00         00 00         00 00         00 00         100 99 S/E");
    EXPECT_EQ(terminal->row(22), "");
    // The whole screen is cell for cell the one the in-memory console draws.
    ScreenConsole in_memory;
    // The key is queued beforehand, because the tone screen ends by waiting for one.
    in_memory.type("x");
    show_tone(in_memory, tone);
    // This must come before the next key, which takes the terminal back to the menu.
    EXPECT_EQ(terminal->screen(), in_memory.text());

    terminal->send(" ");
    EXPECT_TRUE(terminal->wait_for_row(18, "Choice:")) << terminal->screen();
    terminal->send("q");
    auto status = terminal->wait_for_exit();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, 0);
}

}  // namespace
}  // namespace czlib::e2e
