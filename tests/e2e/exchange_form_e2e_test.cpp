// The exchange form run from a shell against a simulated CZ-1000: through a
// USB MIDI port (combined, the only form that crosses it) and through a port
// of single bytes (stepwise, chosen for the model), and what a transfer that
// meets silence says of the form it took.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "core/models.h"
#include "core/tone.h"
#include "e2e/shell_run.h"
#include "e2e/simulated_instrument.h"
#include "e2e/terminal.h"
#include "support/line_width.h"
#include "sim/sim_cz1.h"
#include "support/temp_dir.h"

namespace czlib::e2e {
namespace {

using czlib::testing::file_bytes;

// Whether the bank's first record holds the 128 bytes the simulated CZ-1000 holds in internal memory 5.
bool holds_internal_5(const std::vector<std::uint8_t>& bank) {
    const Tone held = SimCz1::generated_tone(cz::model_info(cz::Model::cz1000), 0x24);
    return bank.size() >= tone_size && std::equal(held.begin(), held.begin() + name_offset, bank.begin());
}

TEST(ExchangeFormEndToEnd, ACz1000AnswersThroughUsbMidiAndThroughAPortOfSingleBytes) {
    struct Case {
        const char* port;
        const char* how;
        std::vector<std::string> yes{};  // --yes: through USB MIDI a CZ-1000 is asked about first
    };
    czlib::testing::TempDir dir;
    // Its own pty stands for a serial MIDI interface.
    SimulatedInstrument behind_a_pty(dir.path(), {"--model=cz1000", "--hang"});
    ASSERT_FALSE(behind_a_pty.path().empty());
    const std::string pty = behind_a_pty.path();
    const Case cases[] = {
        {"sim:model=cz1000,usb", "combined, through USB MIDI", {"--yes"}},
        // Hanging on the combined form, it answers only the stepwise one.
        {"sim:model=cz1000,hang", "stepwise, through a port of single bytes"},
        {pty.c_str(), "stepwise, through a pty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        std::filesystem::remove("CZPATCH.DAT");
        std::vector<std::string> args = c.yes;
        for (std::string arg : {"--instrument=cz1000", "--timeout=5", "get", "5"}) args.push_back(arg);
        args.insert(args.begin(), "--midi=" + std::string(c.port));
        ShellRun get(args, "/dev/null");
        EXPECT_EQ(get.wait(std::chrono::seconds(30)), 0) << shell_run_errors();
        EXPECT_TRUE(holds_internal_5(file_bytes("CZPATCH.DAT"))) << shell_run_errors();
    }
}

TEST(ExchangeFormEndToEnd, ACz1000ThroughUsbMidiIsWarnedOfAndNotSentToUnasked) {
    czlib::testing::TempDir dir;
    ShellRun get({"--midi=sim:model=cz1000,usb", "--instrument=cz1000", "--timeout=5", "get", "5"}, "/dev/null");
    EXPECT_EQ(get.wait(std::chrono::seconds(30)), 1);
    const std::string said = czlib::testing::joined_lines(shell_run_errors());
    EXPECT_NE(said.find("czlib get: MIDI port sim:model=cz1000,usb carries USB MIDI, which carries only the combined exchange; "
                        "one owner reports that it crashes a CZ-1000, sometimes clearing its memories or returning garbage."),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("czlib get: Nothing was sent to the CZ-1000: through MIDI port sim:model=cz1000,usb it would get the "
                        "combined exchange, which was not agreed to (y, or --yes in a script)"),
              std::string::npos)
        << said;
    EXPECT_TRUE(file_bytes("CZPATCH.DAT").empty());
}

TEST(ExchangeFormEndToEnd, TheCombinedFormMeetingACz1000ThatHangsNamesTheStepwiseOne) {
    czlib::testing::TempDir dir;
    ShellRun get({"--instrument=cz1000", "--handshake=combined", "--midi=sim:model=cz1000,hang", "--timeout=1", "get", "5"});
    EXPECT_EQ(get.wait(std::chrono::seconds(30)), 1);
    const std::string said = shell_run_errors();
    EXPECT_NE(said.find("No answer from the CZ-1000 within 1 second."), std::string::npos) << said;
    EXPECT_NE(said.find("Check the CZ-1000: it listens on MIDI channel 1."), std::string::npos) << said;
    EXPECT_NE(said.find("Sent with the combined exchange; try --handshake=stepwise."), std::string::npos) << said;
    EXPECT_TRUE(file_bytes("CZPATCH.DAT").empty());
}

TEST(ExchangeFormEndToEnd, TheStepwiseFormThroughUsbMidiIsRefusedNamingThePort) {
    czlib::testing::TempDir dir;
    ShellRun get({"--instrument=cz1000", "--handshake=stepwise", "--midi=sim:model=cz1000,usb", "get", "5"});
    EXPECT_EQ(get.wait(std::chrono::seconds(30)), 1);
    // Read as one line: the report is broken between words to fit the terminal.
    std::string said = shell_run_errors();
    std::replace(said.begin(), said.end(), '\n', ' ');
    EXPECT_NE(said.find("MIDI port sim:model=cz1000,usb carries USB MIDI"), std::string::npos) << said;
    EXPECT_NE(said.find("--handshake=combined"), std::string::npos) << said;
    EXPECT_TRUE(file_bytes("CZPATCH.DAT").empty());
}

// In the menu the prompt area says so while the wait goes on, and a key still ends it.
TEST(ExchangeFormEndToEnd, TheMenuWaitingOnACz1000ThatHangsNamesTheStepwiseFormInThePromptArea) {
    using namespace std::chrono_literals;
    czlib::testing::TempDir dir;
    TerminalRun run;
    run.directory = dir.path();
    run.args = {"--instrument=cz1000", "--handshake=combined", "--midi=sim:model=cz1000,hang"};
    Terminal terminal(run);
    ASSERT_TRUE(terminal.wait_for_text("Choice:")) << terminal.screen();
    terminal.send("1");
    ASSERT_TRUE(terminal.wait_for_text("or (0) to quit")) << terminal.screen();
    terminal.send("5\r");
    ASSERT_TRUE(terminal.wait_for_text("A key stops the wait.", 6s)) << terminal.screen();
    EXPECT_NE(terminal.row(23).find("No answer from the CZ-1000 yet."), std::string::npos) << terminal.screen();
    EXPECT_NE(terminal.row(24).find("Check the CZ-1000: it listens on MIDI channel 1"), std::string::npos) << terminal.screen();
    EXPECT_NE(terminal.row(25).find("try --handshake=stepwise. A key stops the wait."), std::string::npos) << terminal.screen();
    terminal.send("x");
    EXPECT_TRUE(terminal.wait_for_text("Transfer cancelled by a key press. Nothing was changed.")) << terminal.screen();
    terminal.send(" ");
    ASSERT_TRUE(terminal.wait_for_text("Choice:")) << terminal.screen();
    terminal.send("q");
    auto status = terminal.wait_for_exit();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, 0);
    EXPECT_TRUE(file_bytes("CZPATCH.DAT").empty());
}

}  // namespace
}  // namespace czlib::e2e
