// czlib browse in a real terminal, its tones heard on this computer: into an
// ALSA PCM of the `file` type the test configures (ALSA_CONFIG_PATH), so that
// no sound card is needed. What reaches the device is the engine's sound of
// the record the cursor rests on, and nothing goes to the instrument.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "commands/sound_player.h"
#include "e2e/simulated_instrument.h"
#include "e2e/terminal.h"
#include "sim/sim_cz1.h"
#include "store/patch_files.h"
#include "support/temp_dir.h"

namespace czlib::e2e {
namespace {

using ::testing::HasSubstr;

std::vector<std::int16_t> audition_sound(const Tone& tone) {
    synth::Performance performance(tone, {{audition_note, audition_velocity, 0, audition_hold}}, {440.0, synth::Rules::cz1});
    return synth::render_all(performance, audition_most);
}

std::vector<std::int16_t> samples_in(const std::string& path) {
    const std::vector<std::uint8_t> bytes = czlib::testing::file_bytes(path);
    std::vector<std::int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return samples;
}

TEST(AuditionHereEndToEnd, BrowsePlaysTheRecordTheCursorRestsOnIntoTheSoundDevice) {
    czlib::testing::TempDir dir;
    std::vector<std::uint8_t> bank;
    for (int location = 0; location < 3; ++location) {
        const Tone tone = SimCz1::generated_tone(location);
        bank.insert(bank.end(), tone.begin(), tone.end());
    }
    czlib::testing::put_file("CZPATCH.DAT", bank);
    const std::string captured = (dir.path() / "captured.raw").string();
    std::ofstream(dir.path() / "asound.conf")
        << "pcm.captured {\n type file\n slave.pcm { type null }\n file \"" << captured << "\"\n format \"raw\"\n}\n";

    SimulatedInstrument cz1(dir.path(), {"--report-edit-buffer"});
    TerminalRun run;
    run.directory = dir.path();
    run.args = {"--midi=" + cz1.path(), "browse", "--audition=here", "--audio=captured"};
    run.env = {{"ALSA_CONFIG_PATH", (dir.path() / "asound.conf").string()}};
    run.rows = 24;
    Terminal terminal(run);
    ASSERT_TRUE(terminal.wait_for_text("in this computer's sound output.")) << terminal.screen();
    EXPECT_THAT(terminal.row(23), HasSubstr("Playing record 1 ")) << terminal.screen();
    EXPECT_EQ(terminal.row(3).find("edit buffer"), std::string::npos) << "nothing is in the edit buffer\n" << terminal.screen();

    // The first second of the tone reaches the device, as the engine renders it.
    const std::vector<std::int16_t> first = audition_sound(SimCz1::generated_tone(0));
    ASSERT_GT(first.size(), 40000u);
    for (int looked = 0; looked < 500 && std::filesystem::file_size(captured) < 2 * 40000; ++looked) terminal.settle(std::chrono::milliseconds(20));
    const std::vector<std::int16_t> heard = samples_in(captured);
    ASSERT_GE(heard.size(), 40000u) << "the sound did not reach the device";
    EXPECT_EQ(std::vector<std::int16_t>(heard.begin(), heard.begin() + 40000),
              std::vector<std::int16_t>(first.begin(), first.begin() + 40000));

    terminal.send("\033[B");  // down: the sound of record 1 is cut off, record 2 plays once the cursor rests
    ASSERT_TRUE(terminal.wait_for_row(23, "Playing record 2 (" + printable_name(SimCz1::generated_tone(1)) +
                                              ") in this computer's sound output."))
        << terminal.screen();
    terminal.send("q");
    auto status = terminal.wait_for_exit();
    ASSERT_TRUE(status && status->code == 0) << terminal.screen();
    EXPECT_THAT(cz1.stop(), HasSubstr("0 downloads, 0 uploads")) << "here, nothing goes to the instrument";
}

}  // namespace
}  // namespace czlib::e2e
