// The real binary through the interfaces people own: the simulated CZ-1 behind
// a pty that passes bytes as a USB MIDI interface does, with clock bytes and
// unrequested panel messages on the line; a silent instrument; pacing.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "core/tone.h"
#include "e2e/shell_run.h"
#include "e2e/simulated_instrument.h"
#include "sim/sim_cz1.h"
#include "support/temp_dir.h"

namespace czlib::e2e {
namespace {

using czlib::testing::file_bytes;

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
                      Line{"usb_clock_panel", {"--usb", "--clock=2", "--panel", "--sensing=7"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace czlib::e2e
