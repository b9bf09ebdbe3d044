// The real binary through the interfaces people own: the simulated CZ-1 behind
// a pty that passes bytes as a USB MIDI interface does, with clock bytes and
// unrequested panel messages on the line; a silent instrument; pacing.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/tone.h"
#include "e2e/librarian_session.h"
#include "e2e/shell_run.h"
#include "e2e/simulated_instrument.h"
#include "e2e/terminal.h"
#include "shell/ports.h"
#include "sim/sim_cz1.h"
#include "store/library.h"
#include "store/patch_bank.h"
#include "store/patch_files.h"
#include "support/temp_dir.h"

namespace czlib::e2e {
namespace {

using czlib::testing::file_bytes;

// Whether this machine has no raw MIDI port.
bool list_ports_is_empty() {
    try {
        return list_midi_ports().empty();
    } catch (const PortError&) {
        return true;
    }
}

struct Line {
    const char* name;
    std::vector<std::string> instrument;  // the pty tool's options
    std::vector<std::string> czlib;       // czlib's own, before the verb
};

class PullThrough : public ::testing::TestWithParam<Line> {};

TEST_P(PullThrough, TheWholeMemoryArrivesAsTheInstrumentHoldsIt) {
    czlib::testing::TempDir dir;
    SimulatedInstrument cz1(dir.path(), GetParam().instrument);
    ASSERT_FALSE(cz1.path().empty());
    std::vector<std::string> args = GetParam().czlib;
    args.push_back("--midi=" + cz1.path());
    args.push_back("pull");
    ShellRun pull(args);
    ASSERT_EQ(pull.wait(std::chrono::seconds(60)), 0) << shell_run_errors();

    std::vector<std::uint8_t> bank = file_bytes("CZPATCH.DAT");
    ASSERT_EQ(bank.size(), 64u * tone_size);
    for (int location = 0; location < memory_locations; ++location) {
        Tone expected = SimCz1::generated_tone(location);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bank.begin() + location * static_cast<long>(tone_size)))
            << "memory " << location + 1;
    }
    EXPECT_NE(cz1.stop().find("64 downloads"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Interfaces, PullThrough,
    ::testing::Values(Line{"usb", {"--usb"}, {}}, Line{"usb_paced", {"--usb", "--paced"}, {}},
                      Line{"usb_clock_panel", {"--usb", "--clock=2ms", "--panel", "--sensing=7ms"}, {}},
                      Line{"usb_paced_by_czlib", {"--usb"}, {"--pace=0.05", "--message-pause=1"}},
                      Line{"usb_panel_offers_between", {"--usb", "--paced", "--offer=40ms"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct SilentCase {
    const char* name;
    std::vector<std::string> options;
    const char* says;
    std::chrono::seconds ends_within;
};

class SilentInstrument : public ::testing::TestWithParam<SilentCase> {};

// Tone data disabled, as after every power-on: the verb, run with no terminal
// to press a key on, ends with what to check and stores nothing.
TEST_P(SilentInstrument, AVerbEndsWithTheChecklist) {
    czlib::testing::TempDir dir;
    SimulatedInstrument cz1(dir.path(), {"--usb", "--disabled"});
    ASSERT_FALSE(cz1.path().empty());
    std::vector<std::string> args = GetParam().options;
    args.push_back("--midi=" + cz1.path());
    args.push_back("pull");
    ShellRun pull(args);
    ASSERT_EQ(pull.wait(GetParam().ends_within), 1) << "it never ended";
    std::string said = shell_run_errors();
    // A read: no memory protect; nothing ever answered: perhaps another model.
    for (const char* item : {GetParam().says, "SYSTEM EXCLUSIVE TONE DATA = ENA", "Not a CZ-1? --instrument=MODEL", "nothing was stored"})
        EXPECT_NE(said.find(item), std::string::npos) << item << " in " << said;
    EXPECT_FALSE(std::filesystem::exists("CZPATCH.DAT"));
    EXPECT_FALSE(std::filesystem::exists("CZPATCH.NAM"));
}

INSTANTIATE_TEST_SUITE_P(Waits, SilentInstrument,
                         // Without --timeout a verb waits default_verb_timeout, as the shell's own test shows.
                         ::testing::Values(SilentCase{"timeout_given", {"--timeout=0.2"}, "within 0.2 seconds.", std::chrono::seconds(8)}),
                         [](const auto& info) { return std::string(info.param.name); });

class MenuWith : public ::testing::Test {
protected:
    std::unique_ptr<Terminal> start(std::vector<std::string> args, bool at_menu = true) {
        TerminalRun run;
        run.directory = dir_.path();
        run.args = std::move(args);
        auto terminal = std::make_unique<Terminal>(run);
        EXPECT_TRUE(!at_menu || terminal->wait_for_row(18, "Choice:")) << terminal->screen();
        return terminal;
    }
    czlib::testing::TempDir dir_;
};

// No --midi and no raw MIDI port: the menu says so; the choices that talk to
// the instrument say how to fix it, the disk choices work, and no made-up
// tone or name reaches a file.
TEST_F(MenuWith, NoMidiPortSaysSoAndMakesNothingUp) {
    if (!list_ports_is_empty()) GTEST_SKIP() << "this machine has a raw MIDI port";
    auto terminal = start({"/load"}, false);
    EXPECT_TRUE(terminal->wait_for_text("No MIDI port: connect the interface, see czlib --list-midi, or use --midi=sim."))
        << terminal->screen();
    terminal->send(" ");
    ASSERT_TRUE(terminal->wait_for_row(18, "Choice:")) << terminal->screen();
    EXPECT_NE(terminal->screen().find("MIDI port: none (no raw MIDI port found"), std::string::npos) << terminal->screen();
    for (const char* choice : {"1", "2", "5", "8"}) {
        SCOPED_TRACE(choice);
        terminal->send(choice);
        EXPECT_TRUE(terminal->wait_for_text("No MIDI port: connect the interface")) << terminal->screen();
        terminal->send(" ");
        ASSERT_TRUE(terminal->wait_for_row(18, "Choice:")) << terminal->screen();
    }
    // Choice 3 from the CZ's memory needs the instrument too.
    terminal->send("3");
    ASSERT_TRUE(terminal->wait_for_text("or (Q)uit :")) << terminal->screen();
    terminal->send("c");
    ASSERT_TRUE(terminal->wait_for_text("(1-64) or (0) to quit")) << terminal->screen();
    terminal->send("5\r");
    EXPECT_TRUE(terminal->wait_for_text("No MIDI port: connect the interface")) << terminal->screen();
    terminal->send(" ");
    ASSERT_TRUE(terminal->wait_for_row(18, "Choice:")) << terminal->screen();
    // A choice of the disk alone works.
    terminal->send("9");
    ASSERT_TRUE(terminal->wait_for_text("Enter the MIDI channel is the CZ using (1-16) :")) << terminal->screen();
    terminal->send("5\r");
    ASSERT_TRUE(terminal->wait_for_text("CZ Midi Channel = 5")) << terminal->screen();
    EXPECT_TRUE(std::filesystem::exists(dir_.path() / "CZMIDICH.DAT"));
    terminal->send("q");
    auto status = terminal->wait_for_exit();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, 0);
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "CZPATCH.NAM"));
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "CZPATCH.DAT"));
}

// A silent instrument in the menu: after about 3 seconds the prompt area says
// what to check, and a key still cuts the wait short.
TEST_F(MenuWith, ASilentInstrumentGetsTheChecklistAndAKeyStillEndsTheWait) {
    SimulatedInstrument cz1(dir_.path(), {"--usb", "--disabled"});
    ASSERT_FALSE(cz1.path().empty());
    auto terminal = start({"--midi=" + cz1.path()});
    terminal->send("1");
    ASSERT_TRUE(terminal->wait_for_text("(1-64) or (0) to quit")) << terminal->screen();
    terminal->send("5\r");
    EXPECT_FALSE(terminal->wait_for_text("No answer", 2s)) << "not before about 3 seconds";
    ASSERT_TRUE(terminal->wait_for_text("A key stops the wait.", 4s)) << terminal->screen();  // the checklist's last line
    EXPECT_NE(terminal->row(23).find("No answer from the CZ-1 yet."), std::string::npos) << terminal->screen();
    EXPECT_NE(terminal->row(24).find("SYSTEM EXCLUSIVE TONE DATA = ENA"), std::string::npos) << terminal->screen();
    EXPECT_NE(terminal->row(25).find("A key stops the wait."), std::string::npos) << terminal->screen();
    terminal->send("x");
    EXPECT_TRUE(terminal->wait_for_text("Transfer cancelled by a key press. Nothing was changed.")) << terminal->screen();
    terminal->send(" ");
    ASSERT_TRUE(terminal->wait_for_row(18, "Choice:")) << terminal->screen();
    terminal->send("q");
    auto status = terminal->wait_for_exit();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, 0);
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "CZPATCH.DAT"));
}

using LibraryThroughUsb = LibrarianSession;

// Choices 7, 5 and 1 through a USB interface on a paced line with clock bytes
// and panel messages: every tone arrives, and reads back as sent.
TEST_F(LibraryThroughUsb, ALibrarySentAndATonesFetchedArriveWhole) {
    czlib::testing::put_file(file(patch_file), czlib::testing::bank_file_bytes(64));
    start({"--usb", "--paced", "--clock=3ms", "--panel"});
    terminal_->send("7");
    answer("What disk bank do you want to use (1-64) or (0) to quit :", "1\r");
    answer("Choose a library to use (1-64) or (0) to change library displays or quit :", "1\r");
    back_at_menu();
    terminal_->send("5");
    answer("Choose a library to use (1-64)", "1\r");
    answer("bank first? (Y/N)", "n");
    ASSERT_TRUE(terminal_->wait_for_row(24, "Sent 64 tones.", std::chrono::seconds(30))) << terminal_->screen();
    terminal_->send(" ");
    back_at_menu();
    // Memory 5 holds record 5 now: fetched into a new record 65.
    terminal_->send("1");
    answer("What CZ patch do you want to store to disk (1-64) or (0) to quit :", "5\r");
    answer("(1-65)", "65\r");
    back_at_menu();
    std::vector<std::uint8_t> bank = file_bytes(file(patch_file));
    ASSERT_EQ(bank.size(), 65u * tone_size);
    EXPECT_TRUE(std::equal(bank.begin() + 4 * tone_size, bank.begin() + 5 * tone_size, bank.begin() + 64 * tone_size));
    std::string report = quit();
    EXPECT_NE(report.find("1 downloads, 64 uploads, 0 requests for another channel, 0 broken messages"), std::string::npos)
        << report;
}

}  // namespace
}  // namespace czlib::e2e
