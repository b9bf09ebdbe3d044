// WAV files and the resampling before them.

#include "synth/wav.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace czlib::synth {
namespace {

TEST(Wav, TheHeaderSaysMono16BitPcmAtTheRateThenTheSamplesLittleEndian) {
    const std::vector<std::int16_t> samples{1, -2, 0x1234};
    const std::vector<std::uint8_t> file = wav_file(samples, 44100);
    // The first size is 42: 36 header bytes after that field plus 6 bytes of samples. -2 is stored
    // as FE FF, low byte first.
    const std::vector<std::uint8_t> expected{
        'R', 'I', 'F', 'F', 42, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0,
        0x44, 0xAC, 0, 0,      // 44100
        0x88, 0x58, 0x01, 0,   // 88200 bytes a second
        2, 0, 16, 0, 'd', 'a', 't', 'a', 6, 0, 0, 0, 1, 0, 0xFE, 0xFF, 0x34, 0x12};
    EXPECT_EQ(file, expected);
    EXPECT_EQ(wav_file({}, 40000).size(), wav_header_size);
}

// The amplitude must stay within 32767, as each value is rounded and then narrowed to 16 bits.
std::vector<std::int16_t> sine(double hz, int rate, int count, double amplitude = 10000) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) samples[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * i / rate)));
    return samples;
}

// How much of `hz` the samples hold, as an amplitude (one bin of a Fourier sum, the edges left out).
double amplitude_at(const std::vector<std::int16_t>& samples, double hz, int rate) {
    double re = 0, im = 0;
    // An eighth is dropped at both ends, where the resampling filter has no full set of
    // neighbours; of 8000 samples, 1000 to 6999 count.
    const std::size_t from = samples.size() / 8, to = samples.size() - from;
    for (std::size_t i = from; i < to; ++i) {
        re += samples[i] * std::cos(2 * std::numbers::pi * hz * double(i) / rate);
        im += samples[i] * std::sin(2 * std::numbers::pi * hz * double(i) / rate);
    }
    // Twice the magnitude over the count gives a pure sine at `hz` its own amplitude back.
    return 2 * std::hypot(re, im) / double(to - from);
}

TEST(Resampling, WhatBothRatesCarryPassesAndWhatTheNewOneCannotIsCut) {
    struct Case {
        int to;
        double hz;
        double kept;  // the amplitude's share after resampling
    };
    // A rate carries frequencies up to half of itself. 15000 Hz is past the 11025 of a 22050 rate
    // and 6000 Hz past the 4000 of an 8000 rate, so both must vanish.
    const Case cases[] = {{48000, 1000, 1.0}, {44100, 15000, 1.0}, {22050, 1000, 1.0}, {22050, 15000, 0.0}, {8000, 3000, 1.0}, {8000, 6000, 0.0}};
    for (const Case& c : cases) {
        const std::vector<std::int16_t> out = resampled(sine(c.hz, 40000, 8000), 40000, c.to);
        // The length scales with the rate and is rounded up: 8000 samples taken to 44100 make
        // 8820.
        EXPECT_EQ(out.size(), static_cast<std::size_t>((8000L * c.to + 39999) / 40000)) << c.to;
        EXPECT_NEAR(amplitude_at(out, c.hz, c.to) / 10000, c.kept, 0.02) << c.hz << " Hz to " << c.to;
        if (c.kept == 0.0) {  // nor does it fold back below the new half
            // A tone left in would show up mirrored at the new rate less its frequency: 22050 -
            // 15000 = 7050 Hz, or 8000 - 6000 = 2000 Hz.
            EXPECT_LT(amplitude_at(out, c.to - c.hz, c.to), 100) << c.hz << " Hz to " << c.to;
        }
    }
    // Equal rates must hand the samples through unchanged, with no filter applied.
    EXPECT_EQ(resampled(sine(1000, 40000, 100), 40000, 40000), sine(1000, 40000, 100));
}

// Sound resampled as it is made, in blocks of any size, is what the whole makes.
TEST(Resampling, BlockByBlockMakesWhatTheWholeMakes) {
    const std::vector<std::int16_t> input = sine(1234, 40000, 9000);
    for (int to : {48000, 44100, 22050, 8000}) {
        // Single samples, blocks of 400 and blocks of 4099 split the 9000 samples differently, and
        // the last two leave a short final block of 200 and 802.
        for (std::size_t block : {std::size_t{1}, std::size_t{400}, std::size_t{4099}}) {
            Resampler resampler(40000, to);
            std::vector<std::int16_t> made;
            for (std::size_t at = 0; at < input.size(); at += block) {
                const std::size_t size = std::min(block, input.size() - at);
                // The flag is true only for the block that reaches the end of the input, which
                // tells the resampler that nothing follows.
                const std::vector<std::int16_t> out =
                    resampler.resample(std::span(input).subspan(at, size), at + size == input.size());
                made.insert(made.end(), out.begin(), out.end());
            }
            EXPECT_EQ(made, resampled(input, 40000, to)) << to << " Hz in blocks of " << block;
        }
    }
}

}  // namespace
}  // namespace czlib::synth
