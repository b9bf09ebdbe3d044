#pragma once
// Errors: none; a rate outside what the verbs allow is the caller's business.
//
// Sound as a file holds it: the bytes of a WAV file of mono 16-bit PCM, and
// the engine's 40 kHz samples made into another rate, band-limited so that
// nothing above the new rate's half folds back into what is heard.

#include <cstdint>
#include <span>
#include <vector>

namespace czlib::synth {

inline constexpr std::size_t wav_header_size = 44;

// The whole file: the RIFF header of one channel of 16 bits at `rate`, then
// the samples, little-endian.
std::vector<std::uint8_t> wav_file(std::span<const std::int16_t> samples, int rate);

// `samples` at `from` Hz as they sound at `to` Hz: a windowed sinc that
// passes what both rates carry and cuts the rest.
std::vector<std::int16_t> resampled(std::span<const std::int16_t> samples, int from, int to);

// The same block by block, for sound made as it is heard: the blocks given
// in turn make, all told, what `resampled` makes of the whole.
class Resampler {
public:
    Resampler(int from, int to);
    // The output samples `samples` completes; `last`: the input ends with them.
    std::vector<std::int16_t> resample(std::span<const std::int16_t> samples, bool last);

private:
    double tap(double distance) const;

    int from_, to_;
    double half_width_ = 0;
    std::vector<double> kernel_;
    std::vector<std::int16_t> kept_;  // the input from sample dropped_ on
    std::int64_t dropped_ = 0;
    std::int64_t taken_ = 0;          // input samples given so far
    std::int64_t made_ = 0;           // output samples made so far
};

}  // namespace czlib::synth
