// listen against the simulated CZ-1, behind a pty or built in, which offers
// the tone of its panel every so often: the tone lands in the patch bank
// once, the offers after it are named as already there, and Ctrl-C ends it.
// A model that offers no tone from its panel is refused at once.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/shell_run.h"
#include "e2e/simulated_instrument.h"
#include "sim/sim_cz1.h"
#include "store/patch_files.h"
#include "support/temp_dir.h"

namespace czlib::e2e {
namespace {

using czlib::testing::file_bytes;

// Waits until `file` holds at least `size` bytes; false after `limit`.
bool grows_to(const char* file, std::size_t size, std::chrono::seconds limit = std::chrono::seconds(10)) {
    for (auto give_up = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < give_up;) {
        if (file_bytes(file).size() >= size) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// The instrument that offers: the pty tool, or the built-in simulator as
// the README suggests for trying listen.
struct Offering {
    const char* name;
    bool through_the_pty_tool;
    const char* setting;  // the tool's option, or the port name
    std::chrono::milliseconds further_offers;  // long enough for more than one
};

class ListenEndToEnd : public ::testing::TestWithParam<Offering> {};

INSTANTIATE_TEST_SUITE_P(Instruments, ListenEndToEnd,
                         ::testing::Values(Offering{"pty_tool", true, "--offer=200ms", std::chrono::milliseconds(700)},
                                           Offering{"built_in", false, "sim:offer=1", std::chrono::milliseconds(1300)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(ListenEndToEnd, TheToneOfThePanelLandsOnceUntilCtrlC) {
    czlib::testing::TempDir dir;
    const std::vector<std::uint8_t> bank = czlib::testing::bank_file_bytes(2);
    czlib::testing::put_file("CZPATCH.DAT", bank);
    std::optional<SimulatedInstrument> cz1;
    if (GetParam().through_the_pty_tool) cz1.emplace(dir.path(), std::vector<std::string>{GetParam().setting});

    ShellRun listen({"--midi=" + (cz1 ? cz1->path() : std::string(GetParam().setting)), "listen"});
    ASSERT_TRUE(grows_to("CZPATCH.DAT", 3 * tone_size)) << shell_run_errors();
    std::this_thread::sleep_for(GetParam().further_offers);  // further offers of the same tone
    listen.signal(SIGINT);
    EXPECT_EQ(listen.wait(std::chrono::seconds(10)), 128 + SIGINT);

    const std::vector<std::uint8_t> after = file_bytes("CZPATCH.DAT");
    ASSERT_EQ(after.size(), 3 * tone_size) << "offered again and again, the tone is added once";
    const Tone panel = SimCz1::generated_tone(0);  // the sound being played at power-on
    EXPECT_TRUE(std::equal(panel.begin(), panel.end(), after.begin() + 2 * static_cast<long>(tone_size)));
    EXPECT_EQ(file_bytes("CZPBAK.DAT"), bank);
    EXPECT_NE(shell_run_errors().find("Listening for the tones the CZ-1 sends on MIDI channel 1"), std::string::npos);
    if (!cz1) return;
    const std::string report = cz1->stop();
    EXPECT_EQ(report.find(" 0 panel offers"), std::string::npos) << report;
}

TEST(ListenOnAnotherModelEndToEnd, AModelThatOffersNoToneFromItsPanelIsRefusedAtOnce) {
    czlib::testing::TempDir dir;
    ShellRun listen({"--midi=sim:model=cz5000,offer=1", "--instrument=cz5000", "listen"});
    EXPECT_EQ(listen.wait(std::chrono::seconds(5)), 1) << "no wait for an offer that never comes";
    EXPECT_EQ(shell_run_errors(), "czlib listen: the CZ-5000 sends no tone from its panel; get and pull fetch its tones\n");
    EXPECT_FALSE(std::filesystem::exists("CZPATCH.DAT"));
}

}  // namespace
}  // namespace czlib::e2e
