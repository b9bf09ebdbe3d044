// czlib render run by a shell on a bank of the simulated CZ-1's power-on
// tones: the bank becomes a directory of WAV files, and one tone goes to
// standard output for a pipe.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "e2e/shell_run.h"
#include "sim/sim_cz1.h"
#include "store/patch_bank.h"
#include "support/temp_dir.h"

namespace czlib::e2e {
namespace {

using czlib::testing::file_bytes;

TEST(RenderEndToEnd, ABankBecomesADirectoryOfWavFilesAndOneToneGoesDownAPipe) {
    czlib::testing::TempDir dir;
    std::vector<std::uint8_t> records;
    // Records go in by location, so record 1 of the bank is location 0, the tone whose file name
    // is checked below.
    for (int location = 0; location < memory_locations; ++location) {
        const Tone tone = SimCz1::generated_tone(location);
        records.insert(records.end(), tone.begin(), tone.end());
    }
    czlib::testing::put_file(patch_file, records);

    std::filesystem::create_directory("bank");
    ShellRun bank({"render", "1-64", "-o", "bank", "--hold=0.5", "--length=1"}, "/dev/null");
    ASSERT_EQ(bank.wait(std::chrono::seconds(60)), 0);
    // This has to be read before the next ShellRun, which truncates czlib.err when it starts.
    std::ifstream said("czlib.err");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(said), {}), "");  // no failure, nothing clipped
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator("bank")) {
        const std::vector<std::uint8_t> file = file_bytes(entry.path().string());
        // --length=1 fixes the size whatever the tone: 44 bytes of header and 80,000 of samples,
        // 80,044 in all.
        EXPECT_EQ(file.size(), 44u + 2 * 40000) << entry.path();
        EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF") << entry.path();
        ++files;
    }
    EXPECT_EQ(files, 64);
    EXPECT_TRUE(std::filesystem::exists("bank/01-WARM_BRASS_01.wav"));

    { std::ofstream("piped.wav"); }
    // ShellRun opens its output file without O_CREAT, so piped.wav has to exist before this run
    // starts.
    ShellRun piped({"render", "1", "--rate=22050", "-o", "-"}, "piped.wav");
    ASSERT_EQ(piped.wait(std::chrono::seconds(30)), 0);
    const std::vector<std::uint8_t> file = file_bytes("piped.wav");
    ASSERT_GT(file.size(), 44u);
    // A WAV header keeps the sample rate little-endian from byte 24. The low two bytes are enough
    // here: 22050 is 0x5622, stored as 0x22, 0x56.
    EXPECT_EQ(file[24] | file[25] << 8, 22050);
    std::ifstream account("czlib.err");
    EXPECT_NE(std::string(std::istreambuf_iterator<char>(account), {}).find("at 22050 Hz written to standard output"), std::string::npos);
}

// play through an ALSA PCM of the `file` type this test configures: what
// reaches the device is what render writes, sample for sample.
TEST(PlayEndToEnd, WhatPlaysIsWhatRenderWritesAndWithoutADeviceItSaysSo) {
    czlib::testing::TempDir dir;
    const Tone tone = SimCz1::generated_tone(0);
    czlib::testing::put_file(patch_file, std::vector<std::uint8_t>(tone.begin(), tone.end()));
    const std::string captured = (dir.path() / "captured.raw").string();
    // The null slave accepts the samples without any sound hardware while the file plugin writes
    // them to captured.raw. The temporary stream closes at the end of the statement, so the
    // configuration is complete on disk before play reads it.
    std::ofstream(dir.path() / "asound.conf")
        << "pcm.captured {\n type file\n slave.pcm { type null }\n file \"" << captured << "\"\n format \"raw\"\n}\n";
    ::setenv("ALSA_CONFIG_PATH", (dir.path() / "asound.conf").c_str(), 1);

    ShellRun play({"play", "1", "--hold=0.3", "--audio=captured"}, "/dev/null");
    ASSERT_EQ(play.wait(std::chrono::seconds(30)), 0);
    // The hold time must equal the one given to play, or the two sample streams would differ.
    ShellRun render({"render", "1", "--hold=0.3", "-o", "rendered.wav"}, "/dev/null");
    ASSERT_EQ(render.wait(std::chrono::seconds(30)), 0);
    const std::vector<std::uint8_t> wav = file_bytes("rendered.wav");
    ASSERT_GT(wav.size(), 44u);
    // The capture is raw samples with no header, so the WAV is compared from byte 44 on; the size
    // check above keeps that iterator in range.
    EXPECT_EQ(file_bytes(captured), std::vector<std::uint8_t>(wav.begin() + 44, wav.end()));

    // ALSA_CONFIG_PATH still points at the test's configuration, which defines only 'captured', so
    // opening 'nowhere' fails.
    ShellRun nowhere({"play", "1", "--audio=nowhere"}, "/dev/null");
    EXPECT_EQ(nowhere.wait(std::chrono::seconds(30)), 1);
    std::ifstream said("czlib.err");
    const std::string text(std::istreambuf_iterator<char>(said), {});
    EXPECT_NE(text.find("czlib play: the sound output 'nowhere' cannot be opened"), std::string::npos) << text;
    EXPECT_NE(text.find("czlib render writes a WAV file instead"), std::string::npos) << text;
    ::unsetenv("ALSA_CONFIG_PATH");
}

}  // namespace
}  // namespace czlib::e2e
