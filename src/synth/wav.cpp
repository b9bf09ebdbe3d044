#include "synth/wav.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string_view>

namespace czlib::synth {

namespace {

void put_text(std::vector<std::uint8_t>& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

void put_little(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

constexpr int zero_crossings = 16;  // on each side of the kernel's centre
constexpr int table_steps = 256;    // kernel values per input sample
constexpr double passed = 0.92;     // of the lower rate's half: what is kept

}  // namespace

std::vector<std::uint8_t> wav_file(std::span<const std::int16_t> samples, int rate) {
    const std::uint32_t data_size = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(wav_header_size + data_size);
    put_text(out, "RIFF");
    put_little(out, 36 + data_size, 4);
    put_text(out, "WAVEfmt ");
    put_little(out, 16, 4);  // the format chunk's size
    put_little(out, 1, 2);   // PCM
    put_little(out, 1, 2);   // one channel
    put_little(out, static_cast<std::uint32_t>(rate), 4);
    put_little(out, static_cast<std::uint32_t>(rate) * 2, 4);  // bytes a second
    put_little(out, 2, 2);                                     // bytes a frame
    put_little(out, 16, 2);                                    // bits a sample
    put_text(out, "data");
    put_little(out, data_size, 4);
    for (std::int16_t sample : samples) put_little(out, static_cast<std::uint16_t>(sample), 2);
    return out;
}

Resampler::Resampler(int from, int to) : from_(from), to_(to) {
    if (from == to) return;
    // The cut-off in cycles per input sample, and the kernel's half width in input samples.
    const double cutoff = 0.5 * std::min(1.0, double(to) / from) * passed;
    half_width_ = zero_crossings / (2 * cutoff);
    // A Blackman-windowed sinc, tabulated from its centre outwards.
    kernel_.resize(static_cast<std::size_t>(std::ceil(half_width_ * table_steps)) + 2);
    for (std::size_t i = 0; i < kernel_.size(); ++i) {
        const double t = double(i) / table_steps;
        const double u = std::min(1.0, t / half_width_);
        const double window = 0.42 + 0.5 * std::cos(std::numbers::pi * u) + 0.08 * std::cos(2 * std::numbers::pi * u);
        const double arg = 2 * cutoff * t;
        kernel_[i] = 2 * cutoff * (arg == 0 ? 1.0 : std::sin(std::numbers::pi * arg) / (std::numbers::pi * arg)) * window;
    }
}

double Resampler::tap(double distance) const {
    const double at = std::abs(distance) * table_steps;
    const std::size_t i = static_cast<std::size_t>(at);
    if (i + 1 >= kernel_.size()) return 0.0;
    const double fraction = at - double(i);
    return kernel_[i] + (kernel_[i + 1] - kernel_[i]) * fraction;
}

std::vector<std::int16_t> Resampler::resample(std::span<const std::int16_t> samples, bool last) {
    if (from_ == to_) return {samples.begin(), samples.end()};
    kept_.insert(kept_.end(), samples.begin(), samples.end());
    taken_ += static_cast<std::int64_t>(samples.size());
    // Every output sample is made once all its inputs have come; the last
    // block makes the rest, as far as the input reaches.
    const std::int64_t made = last ? (taken_ * to_ + from_ - 1) / from_ : std::numeric_limits<std::int64_t>::max();
    std::vector<std::int16_t> out;
    for (; made_ < made; ++made_) {
        const double centre = double(made_) * from_ / to_;
        const auto reach = static_cast<std::int64_t>(std::floor(centre + half_width_));
        if (!last && reach >= taken_) break;
        const std::int64_t first = std::max<std::int64_t>(0, static_cast<std::int64_t>(std::ceil(centre - half_width_)));
        const std::int64_t end = std::min<std::int64_t>(taken_ - 1, reach);
        double sum = 0;
        for (std::int64_t k = first; k <= end; ++k) sum += kept_[static_cast<std::size_t>(k - dropped_)] * tap(centre - double(k));
        out.push_back(static_cast<std::int16_t>(std::clamp(std::lround(sum), -32768L, 32767L)));
    }
    // What no later output sample reaches is let go: the memory stays that of the kernel.
    const double next_centre = double(made_) * from_ / to_;
    const std::int64_t needed = std::max<std::int64_t>(0, static_cast<std::int64_t>(std::ceil(next_centre - half_width_)));
    if (needed > dropped_) {
        const std::int64_t gone = std::min<std::int64_t>(needed, taken_) - dropped_;
        kept_.erase(kept_.begin(), kept_.begin() + gone);
        dropped_ += gone;
    }
    return out;
}

std::vector<std::int16_t> resampled(std::span<const std::int16_t> samples, int from, int to) {
    return Resampler(from, to).resample(samples, true);
}

}  // namespace czlib::synth
