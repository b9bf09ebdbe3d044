// The ALSA PCM output against a PCM of ALSA's `file` type that this test
// configures (ALSA_CONFIG_PATH), so that no sound card is needed.

#include "platform/sound/alsa_pcm.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "support/temp_dir.h"

namespace czlib {
namespace {

using ::testing::HasSubstr;

TEST(AlsaPcm, WhatIsPlayedReachesTheDeviceInOrderAndAMissingOneIsNamed) {
    testing::TempDir directory;
    const std::string captured = (directory.path() / "captured.raw").string();
    // The stream is a temporary, closed at the end of this statement, so the configuration is
    // complete on disk before the PCM is opened.
    std::ofstream(directory.path() / "asound.conf")
        << "pcm.captured {\n type file\n slave.pcm { type null }\n file \"" << captured << "\"\n format \"raw\"\n}\n";
    ::setenv("ALSA_CONFIG_PATH", (directory.path() / "asound.conf").c_str(), 1);

    std::vector<std::int16_t> samples(10000);
    // The values rise by 7 and wrap past 32767 into the negative range, so neighbours differ and a
    // lost, repeated or swapped sample shows.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>(i * 7 - 30000);
    {
        // The output lives in this inner block so that it is finished and destroyed before the
        // captured file is read.
        std::unique_ptr<SoundOutput> output = open_alsa_pcm("captured", 40000);
        // Two calls of unequal length show that nothing is lost or added where they meet.
        output->play(std::span(samples).first(3000));
        output->play(std::span(samples).subspan(3000));
        output->finish();
    }
    const std::vector<std::uint8_t> bytes = testing::file_bytes(captured);
    ASSERT_EQ(bytes.size(), 2 * samples.size());
    // The file holds each sample as two bytes, low byte first.
    for (std::size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ(static_cast<std::int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8), samples[i]) << i;

    try {
        open_alsa_pcm("nowhere", 40000);
        ADD_FAILURE() << "a PCM the configuration does not name was opened";
    } catch (const SoundError& failure) {
        EXPECT_THAT(failure.what(), HasSubstr("the sound output 'nowhere' cannot be opened: "));
    }
    ::unsetenv("ALSA_CONFIG_PATH");
}

}  // namespace
}  // namespace czlib
