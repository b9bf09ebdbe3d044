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

}  // namespace czlib::synth
