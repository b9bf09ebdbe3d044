// The first hour in a real terminal: a tone stored, sent, analysed and
// deleted from the menu, each step confirmed in the prompt band, and the
// bank edited and browsed with no MIDI port.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "e2e/librarian_session.h"
#include "e2e/terminal.h"
#include "platform/midi/alsa_midi_port.h"
#include "shell/ports.h"
#include "core/errors.h"
#include "store/patch_files.h"
#include "support/temp_dir.h"

namespace czlib::e2e {
namespace {

using czlib::testing::put_file;

struct FirstHour : LibrarianSession {
    // The prompt band's rows joined again where a report broke between words.
    std::string band() const {
        std::string text = terminal_->row(24);
        if (!terminal_->row(25).empty()) text += " " + terminal_->row(25);
        return text;
    }
    // Whether the band comes to read `report` within a few seconds.
    bool band_reads(const std::string& report) const {
        for (auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
             std::chrono::steady_clock::now() < give_up;) {
            if (band() == report) return true;
            terminal_->settle(std::chrono::milliseconds(50));
        }
        return false;
    }
};

TEST_F(FirstHour, AToneStoredSentAnalysedAndDeletedIsConfirmedAtEachStep) {
    start();
    terminal_->send("1");
    answer("What CZ patch do you want to store to disk (1-64) or (0) to quit :", "5\r");
    answer("Choose a CZ patch to use (1-1)", "1\r");
    back_at_menu();
    ASSERT_TRUE(terminal_->wait_for_text("as it was.")) << terminal_->screen();
    const std::string stored = band();
    EXPECT_NE(stored.find(" from memory 5 (A5); CZPBAK.DAT holds the bank as it was."), std::string::npos) << stored;
    ASSERT_EQ(stored.rfind("Record 1 now holds ", 0), 0u) << terminal_->screen();
    const std::string name = stored.substr(19, stored.find(" from memory 5") - 19);

    terminal_->send("2");
    answer("Choose a CZ patch to use (1-1)", "1\r");
    answer("What CZ memory location do you want to send to (1-64) or (0) to quit :", "70\r");
    ASSERT_TRUE(terminal_->wait_for_row(25, "The memory must be a whole number from 1 to 64 or A1 to H8, not '70'.")) << terminal_->screen();
    // Back where it came from: the memory holds a tone the bank holds, so nothing is kept.
    terminal_->send("5\r");
    back_at_menu();
    EXPECT_TRUE(band_reads("Record 1 (" + name + ") sent to the CZ-1's memory 5 (A5); CZPATCH.NAM names it."))
        << terminal_->screen();

    terminal_->send("3");
    answer("or (Q)uit :", "d");
    answer("Choose a CZ patch to use (1-1)", "1\r");
    ASSERT_TRUE(terminal_->wait_for_text("Tone Name:")) << terminal_->screen();
    terminal_->send(" ");
    back_at_menu();

    terminal_->send("4");
    answer("Choose a CZ patch to use (1-1)", "1\r");
    back_at_menu();
    EXPECT_TRUE(band_reads("Record 1 (" + name + ") was cut off the end of CZPATCH.DAT; CZPBAK.DAT holds the bank as it was."))
        << terminal_->screen();
    quit();
}

bool no_midi_port_here() {
    try {
        return list_midi_ports().empty();
    } catch (const PortError&) {
        return true;
    }
}

// edit and browse of the bank need no instrument: the status row says once
// that the tones play on this computer (its `default` PCM a file here), or
// that nothing is heard when the instrument alone is to play.
TEST(WithoutAMidiPort, EditAndBrowseWorkOnTheBank) {
    if (!no_midi_port_here()) GTEST_SKIP() << "this machine has a raw MIDI port";
    struct Case {
        std::vector<std::string> args;
        std::string said;
    };
    const Case cases[] = {
        {{"edit", "--no-send", "--audition=instrument", "2"}, "No MIDI port: nothing is heard; W writes the tone into the bank"},
        {{"edit", "--audition=instrument", "2"}, "No MIDI port: nothing is heard; W writes the tone into the bank"},
        {{"browse", "--audition=instrument"}, "No MIDI port: nothing is heard; the bank is browsed as it is on disk"},
        {{"edit", "2"}, "No MIDI port: the tones play on this computer's sound output"},
        {{"browse"}, "No MIDI port: the tones play on this computer's sound output"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        czlib::testing::TempDir dir;
        put_file((dir.path() / "CZPATCH.DAT").string(), czlib::testing::bank_file_bytes(3));
        std::ofstream(dir.path() / "asound.conf") << "pcm.default {\n type file\n slave.pcm { type null }\n file \""
                                                  << (dir.path() / "heard.raw").string() << "\"\n format \"raw\"\n}\n";
        TerminalRun run;
        run.directory = dir.path();
        run.rows = 24;
        run.args = c.args;
        run.env = {{"ALSA_CONFIG_PATH", (dir.path() / "asound.conf").string()}};
        Terminal terminal(run);
        ASSERT_TRUE(terminal.wait_for_text(c.said)) << terminal.screen();
        terminal.send("j");
        terminal.settle(std::chrono::milliseconds(200));
        EXPECT_EQ(terminal.screen().find(c.said), std::string::npos) << "said once\n" << terminal.screen();
        terminal.send("q");
        auto status = terminal.wait_for_exit();
        EXPECT_TRUE(status && status->code == 0) << terminal.screen();
    }
}

}  // namespace
}  // namespace czlib::e2e
