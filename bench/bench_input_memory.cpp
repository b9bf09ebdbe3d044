// The peak memory (resident set) of `czlib import` on junk inputs that once
// filled the memory, against a largest valid file: the czlib program itself
// runs each case in a fresh directory, and its peak is what the system
// reports for it when it ends (this process's own peak, a few MB, included).
// Bounds: at most 100 MB for every case, the cases of 100 MB refused before they
// fill the memory and the cases just under the 64 MiB input limit, read in
// full, alike; the valid file imported and every junk input refused.
//
// Usage: bench_input_memory [DIRECTORY]
// Works in a fresh directory made inside DIRECTORY (default: the system's
// temporary directory) and removes it afterwards.


#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/tone.h"
#include "core/wire.h"
#include "store/patch_bank.h"
#include "support/temp_dir.h"

#include "bench_bounds.h"
#include "bench_processes.h"

namespace {

using namespace czlib;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t megabyte = 1000 * 1000;
constexpr double goal_mb = 100;

// Writes `size` bytes made by `fill` (which appends to a block) to `name`, a block at a time.
void write_file(const std::string& name, std::size_t size, const std::function<void(Bytes&, std::size_t at)>& fill) {
    std::ofstream out(name, std::ios::binary);
    Bytes block;
    for (std::size_t at = 0; at < size;) {
        block.clear();
        fill(block, at);
        if (block.empty()) break;
        const std::size_t n = std::min(block.size(), size - at);
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(n));
        at += n;
    }
    if (!out) throw std::runtime_error("cannot write " + name);
}

Bytes big_endian(std::uint32_t value, int count) {
    Bytes bytes;
    for (int i = count - 1; i >= 0; --i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return bytes;
}

Bytes midi_header(std::uint16_t tracks) {
    Bytes header{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
    for (std::uint8_t byte : big_endian(tracks, 2)) header.push_back(byte);
    header.insert(header.end(), {0, 96});
    return header;
}

// One message that begins as a CZ message and never ends: F0 44, then zeros.
void endless_message(const std::string& name, std::size_t size) {
    write_file(name, size, [](Bytes& block, std::size_t at) {
        if (at == 0) block.insert(block.end(), {0xF0, 0x44});
        block.resize(block.size() + megabyte, 0);
    });
}

void zeros(const std::string& name, std::size_t size) {
    write_file(name, size, [](Bytes& block, std::size_t) { block.resize(megabyte, 0); });
}

// A MIDI file of tiny tracks, each broken at its first event (a data byte with no status).
void broken_tracks(const std::string& name, std::size_t size) {
    write_file(name, size, [](Bytes& block, std::size_t at) {
        if (at == 0) block = midi_header(0xFFFF);
        const Bytes track{'M', 'T', 'r', 'k', 0, 0, 0, 2, 0x00, 0x40};
        while (block.size() < megabyte) block.insert(block.end(), track.begin(), track.end());
    });
}

// A MIDI file of one track of tiny system exclusive events (F0, one byte: F7).
void tiny_sysex_events(const std::string& name, std::size_t size) {
    write_file(name, size, [size](Bytes& block, std::size_t at) {
        if (at == 0) {
            block = midi_header(1);
            block.insert(block.end(), {'M', 'T', 'r', 'k'});
            for (std::uint8_t byte : big_endian(static_cast<std::uint32_t>(size - 22), 4)) block.push_back(byte);
        }
        while (block.size() < megabyte) block.insert(block.end(), {0x00, 0xF0, 0x01, 0xF7});
    });
}

// The largest valid file: a tone message for each of the 32,767 records a bank holds.
void largest_valid(const std::string& name, std::size_t) {
    Bytes file;
    for (int n = 0; n < most_records_offered; ++n) {
        Tone tone{};
        for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<std::uint8_t>((n + i) & 0x0F);
        cz::append_tone_message(file, tone, 0, cz::edit_buffer);
    }
    write_file(name, file.size(), [&file](Bytes& block, std::size_t at) {
        if (at == 0) block = file;
    });
}

using bench::in_child;
using bench::Peak;

// Runs `czlib import FILE` in the current directory; its exit status and peak resident set.
Peak import_peak(const std::string& file) {
    std::filesystem::remove("CZPATCH.DAT");
    std::filesystem::remove("CZPBAK.DAT");
    return bench::czlib_peak(CZLIB_BINARY, {"import", file});
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path base = argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path();
    bench::Bounds bounds;
    try {
        testing::TempDir directory(base);
        struct Case {
            const char* what;
            const char* file;
            std::size_t size;
            void (*make)(const std::string&, std::size_t);
            int exit;  // the status czlib is to end with
        };
        const Case cases[] = {
            {"largest valid file (32,767 tone messages)", "valid.syx", 0, largest_valid, 0},
            {"F0 44 then zeros, 100 MB", "endless-100.syx", 100 * megabyte, endless_message, 1},
            {"zeros, 100 MB", "zeros-100.syx", 100 * megabyte, zeros, 1},
            {"MIDI file of tiny broken tracks, 100 MB", "broken-100.mid", 100 * megabyte, broken_tracks, 1},
            {"a device without end (/dev/zero)", "/dev/zero", 0, nullptr, 1},
            {"F0 44 then zeros, 60 MB (read in full)", "endless-60.syx", 60 * megabyte, endless_message, 1},
            {"zeros, 60 MB (read in full)", "zeros-60.syx", 60 * megabyte, zeros, 1},
            {"MIDI file of tiny broken tracks, 60 MB (read in full)", "broken-60.mid", 60 * megabyte, broken_tracks, 1},
            {"MIDI file of tiny sysex events, 60 MB (read in full)", "events-60.mid", 60 * megabyte, tiny_sysex_events, 1},
        };
        std::printf("peak resident memory of czlib import, in %s\n", directory.path().c_str());
        for (const Case& c : cases) {
            if (c.make) in_child([&] { c.make(c.file, c.size); });
            Peak peak = import_peak(c.file);
            if (c.make) std::filesystem::remove(c.file);
            std::printf("%-56s exit %d  peak %8.1f MB\n", c.what, peak.status, peak.mb);
            bounds.exactly(std::string("exit status, ") + c.what, peak.status, c.exit);
            bounds.at_most(std::string("peak memory, ") + c.what, peak.mb, goal_mb, "MB");
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "bench_input_memory: %s\n", failure.what());
        return 1;
    }
    return bounds.exit_status();
}
