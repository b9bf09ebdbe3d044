// The sound engine's speed, against its bounds:
// - one second of a two-line tone (1+2', a bent saw on line 1, a resonance
//   wave with a window on line 2, vibrato on) rendered in under 2 ms on one
//   core: 500 times real time;
// - `czlib render 1-64 -o DIR --length=2`, a bank of the simulated CZ-1's 64
//   power-on tones, two seconds each, to files (each flushed to the disk, as
//   every file czlib writes) in under a second.
// Prints each figure with its bound and exits 1 when one is missed.
//
// Usage: bench_render [REPEATS]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_bounds.h"
#include "bench_surroundings.h"
#include "params/items.h"
#include "params/text.h"
#include "params/tables.h"
#include "sim/sim_cz1.h"
#include "store/patch_bank.h"
#include "support/temp_dir.h"
#include "synth/engine.h"

namespace {

using namespace czlib;
using Clock = std::chrono::steady_clock;

Tone two_line_tone() {
    Tone tone = instrument_initial_tone();
    for (const char* edit : {"line=1+2'", "detune.fine=7", "dco2.wave1=7", "vibrato.depth=40", "vibrato.rate=50", "dcw1.level1=60"}) {
        const std::string_view text = edit;
        const std::size_t equals = text.find('=');
        const Item* item = find_item(text.substr(0, equals));
        if (!item) throw Error(std::string("no item in ") + edit);
        const Parsed parsed = parse_value(*item, text.substr(equals + 1));
        if (!parsed.ok || !encode(tone, *item, parsed.value).ok) throw Error(std::string("cannot set ") + edit);
    }
    return tone;
}

double median(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// Prints the median, the fastest and the slowest of a figure's runs.
double printed_median(const char* what, const std::vector<double>& ms) {
    const double figure = median(ms);
    std::printf("%-52s median %8.3f ms  min %8.3f ms  max %8.3f ms\n", what, figure, *std::min_element(ms.begin(), ms.end()),
                *std::max_element(ms.begin(), ms.end()));
    return figure;
}

}  // namespace

int main(int argc, char** argv) {
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    bench::Bounds bounds;

    const Tone tone = two_line_tone();
    std::vector<double> second;
    std::size_t made = 0;
    for (int i = 0; i < repeats * 3; ++i) {
        const auto start = Clock::now();
        synth::Performance performance(tone, {synth::Key{60, 100, 0, synth::chip_rate}}, synth::Playing{});
        made = synth::render_all(performance, synth::chip_rate).size();
        second.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    if (made != synth::chip_rate) {
        std::printf("the two-line tone gave %zu samples, not a second's %d\n", made, synth::chip_rate);
        return 1;
    }
    bounds.at_most("1 s of a two-line tone at 40 kHz, median", printed_median("1 s of a two-line tone at 40 kHz", second), 2.0, "ms");

    testing::TempDir directory;
    std::vector<std::uint8_t> bank;
    for (int location = 0; location < memory_locations; ++location) {
        const Tone record = SimCz1::generated_tone(location);
        bank.insert(bank.end(), record.begin(), record.end());
    }
    testing::put_file(patch_file, bank);
    // The same 64 tones rendered with no file: what the engine's share of the bound is.
    std::vector<double> engine;
    for (int i = 0; i < repeats; ++i) {
        const auto start = Clock::now();
        for (std::size_t at = 0; at < bank.size(); at += tone_size) {
            Tone record;
            std::copy_n(bank.begin() + static_cast<std::ptrdiff_t>(at), tone_size, record.begin());
            synth::Performance performance(record, {synth::Key{60, 100, 0, synth::chip_rate}}, synth::Playing{});
            synth::render_all(performance, 2 * synth::chip_rate);
        }
        engine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::printf("%-52s median %8.3f ms  (no bound: the engine's share of the next)\n", "the 64 tones, 2 s each, rendered to memory",
                median(engine));
    std::filesystem::create_directory("bank");
    std::vector<double> files;
    for (int i = 0; i < repeats; ++i) {
        const auto start = Clock::now();
        bench::run_verb_quietly({"render", "1-64", "-o", "bank", "--length=2"});
        files.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    bounds.at_most("render 1-64 -o bank --length=2 (64 files of 2 s), median",
                   printed_median("render 1-64 -o bank --length=2", files), 1000.0, "ms");
    return bounds.exit_status();
}
