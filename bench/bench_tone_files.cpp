// Reading tone files as import does: a .syx file and a Standard MIDI File
// holding the same 32,767 CZ-1 tone messages (about 9.7 MB of system
// exclusive), the MIDI file in 8 tracks with note events between the
// messages. Prints the median time of each read, the rate, and how far the
// process's peak memory grew past the file itself.
//
// Usage: bench_tone_files [REPEATS]

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/wire.h"
#include "store/syx.h"

#include "bench_bounds.h"

namespace {

using namespace czlib;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr int tones = 32767;
constexpr int tracks = 8;

Tone numbered_tone(int number) {
    Tone tone{};
    for (std::size_t i = 0; i < tone_size; ++i) tone[i] = static_cast<std::uint8_t>((number * 7 + i) & 0x7F);
    return tone;
}

void put_big_endian(Bytes& out, std::uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void put_variable_length(Bytes& out, std::uint32_t value) {
    Bytes bytes{static_cast<std::uint8_t>(value & 0x7F)};
    while (value >>= 7) bytes.insert(bytes.begin(), static_cast<std::uint8_t>(0x80 | (value & 0x7F)));
    out.insert(out.end(), bytes.begin(), bytes.end());
}

Bytes syx_file() {
    Bytes file;
    for (int n = 0; n < tones; ++n) cz::append_tone_message(file, numbered_tone(n), 0, cz::edit_buffer);
    return file;
}

Bytes midi_file() {
    Bytes file{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
    put_big_endian(file, tracks, 2);
    put_big_endian(file, 96, 2);
    for (int track = 0; track < tracks; ++track) {
        Bytes events;
        for (int n = track; n < tones; n += tracks) {
            Bytes message;
            cz::append_tone_message(message, numbered_tone(n), 0, cz::edit_buffer);
            events.insert(events.end(), {0x00, 0x90, 0x3C, 0x40, 0x60, 0x3C, 0x00});  // a note, its end on running status
            put_variable_length(events, 10);
            events.push_back(0xF0);
            put_variable_length(events, static_cast<std::uint32_t>(message.size() - 1));
            events.insert(events.end(), message.begin() + 1, message.end());
        }
        events.insert(events.end(), {0x00, 0xFF, 0x2F, 0x00});
        file.insert(file.end(), {'M', 'T', 'r', 'k'});
        put_big_endian(file, static_cast<std::uint32_t>(events.size()), 4);
        file.insert(file.end(), events.begin(), events.end());
    }
    return file;
}

long peak_kilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A full bank's tones are to be read within a second, holding little more
// than the tones themselves.
void measure(bench::Bounds& bounds, const char* what, const Bytes& file, int repeats) {
    const long peak_before = peak_kilobytes();
    std::vector<double> ms;
    std::size_t found = 0;
    for (int i = 0; i < repeats; ++i) {
        auto start = Clock::now();
        SyxContents contents = read_tone_file(file);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        found = contents.tones.size();
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    std::printf("%-20s %8.2f MB  %6zu tones  median %8.1f ms  %7.1f MB/s  peak memory +%ld KB\n", what,
                static_cast<double>(file.size()) / 1e6, found, median, static_cast<double>(file.size()) / 1e3 / median,
                peak_kilobytes() - peak_before);
    const std::string name(what);
    bounds.exactly("tones found in the " + name, static_cast<double>(found), tones);
    bounds.at_most("median read of the " + name, median, 1000, "ms");
    bounds.at_most("peak memory growth reading the " + name, static_cast<double>(peak_kilobytes() - peak_before),
                   static_cast<double>(2 * tones * tone_size / 1024), "KB");
}

}  // namespace

int main(int argc, char** argv) {
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const Bytes syx = syx_file();
    const Bytes midi = midi_file();
    bench::Bounds bounds;
    measure(bounds, ".syx file", syx, repeats);
    measure(bounds, "MIDI file, 8 tracks", midi, repeats);
    return bounds.exit_status();
}
