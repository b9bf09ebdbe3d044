// Duplicate detection on a full patch bank (32,767 records, one in ten a copy
// or a same-sound variant of an earlier one), as `czlib duplicates` and as
// the grouping alone, and `czlib import` of 3,700 tones from 2,000 files
// (1,900 one-tone files and 100 of 18 tones, one in seven tones a repeat)
// into an empty bank. Each run is made in a child process, so that its peak
// memory is its own; half the sizes too, to show how they grow.
//
// Usage: bench_duplicates [DIRECTORY]
// Works in fresh directories made inside DIRECTORY (default: the system's
// temporary directory) and removes them afterwards.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "commands/verbs/verb_records.h"
#include "commands/verbs/verbs.h"
#include "core/errors.h"
#include "core/exit_status.h"
#include "core/wire.h"
#include "params/cz101_tone.h"
#include "platform/files/files.h"
#include "shell/command_line.h"
#include "store/patch_bank.h"
#include "bench_bounds.h"
#include "bench_surroundings.h"
#include "support/temp_dir.h"

namespace {

using namespace czlib;
using Clock = std::chrono::steady_clock;
using bench::BenchSurroundings;
using bench::run_verb_quietly;

// A tone of its own for each number: every byte depends on it.
Tone bench_tone(int number) {
    Tone tone{};
    for (std::size_t i = 0; i < name_offset; ++i) tone[i] = static_cast<std::uint8_t>((number * 131 + i * 7 + number / 256) & 0x7F);
    tone[0] = static_cast<std::uint8_t>(number & 0x03);
    tone[1] = static_cast<std::uint8_t>(number >> 8);  // keeps numbers apart past 128
    tone[2] = static_cast<std::uint8_t>(number & 0xFF);
    std::snprintf(reinterpret_cast<char*>(tone.data() + name_offset), name_length, "BENCH %09u", static_cast<unsigned>(number) % 1000000000u);
    tone[tone_size - 1] = ' ';
    return tone;
}

// `records` records; every tenth a copy of an earlier one, every twentieth
// of those with a changed name, which the duplicate test reads past too.
std::vector<std::uint8_t> duplicated_bank(int records) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(records) * tone_size);
    for (int n = 1; n <= records; ++n) {
        Tone tone = bench_tone(n % 10 == 0 ? n / 3 + 1 : n);
        if (n % 200 == 0) tone[name_offset] = 'X';
        bytes.insert(bytes.end(), tone.begin(), tone.end());
    }
    return bytes;
}


struct Measured {
    double ms;
    double peak_mb;
};

// Runs `prepare` then `operation` `times` times in a child; prints and
// returns the fastest time and the child's peak resident memory.
Measured measure(const char* what, const std::function<void()>& prepare, const std::function<void()>& operation,
                 int times = 1) {
    std::fflush(stdout);
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) throw Error("pipe failed");
    pid_t child = fork();
    if (child < 0) throw Error("fork failed");
    if (child == 0) {
        close(pipe_ends[0]);
        double ms = -1;
        try {
            prepare();
            for (int i = 0; i < times; ++i) {
                auto start = Clock::now();
                operation();
                const double took = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                ms = ms < 0 ? took : std::min(ms, took);
            }
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "%s: %s\n", what, failure.what());
            ms = -1;
        }
        if (write(pipe_ends[1], &ms, sizeof ms) != sizeof ms) _exit(2);
        _exit(ms < 0 ? 1 : 0);
    }
    close(pipe_ends[1]);
    double ms = -1;
    if (read(pipe_ends[0], &ms, sizeof ms) != sizeof ms) ms = -1;
    close(pipe_ends[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const double peak_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    std::printf("%-58s %9.2f ms  peak %7.1f MB\n", what, ms, peak_mb);
    if (ms < 0) throw Error(std::string(what) + " failed");
    return {ms, peak_mb};
}

// `files` files, `one_tone_files` of them with one tone, the others with
// `per_file` tones each, in the 128-byte form; every seventh tone repeats
// an earlier one. Returns the import's command line.
std::vector<std::string> make_collection(int files, int one_tone_files, int per_file) {
    std::vector<std::string> line{"import"};
    int tone_number = 0;
    auto next_tone = [&] {
        ++tone_number;
        return bench_tone(tone_number % 7 == 0 ? tone_number / 2 + 1 : 100000 + tone_number);
    };
    for (int file = 0; file < files; ++file) {
        std::vector<std::uint8_t> bytes;
        const int tones = file < one_tone_files ? 1 : per_file;
        for (int i = 0; i < tones; ++i) {
            const Tone tone = next_tone();
            cz::append_data_message(bytes, 0, cz::take_request_101, static_cast<std::uint8_t>(0x20 + i % 16),
                                    std::span(tone).first(cz::cz101_tone_size));
        }
        const std::string name = "collection-file-" + std::to_string(file) + ".syx";
        replace_file(name, bytes);
        line.push_back(name);
    }
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path base = argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path();
    try {
        // Half the size and the whole: twice the work is to take at most three
        // times as long (it grows as n log n, 2.1 times here, not as its
        // square). The fastest of five runs where a run leaves the bank as it was.
        std::vector<Measured> grouping, verb, import;
        for (int records : {most_records_offered / 2, static_cast<int>(most_records_offered)}) {
            testing::TempDir directory(base);
            const std::vector<std::uint8_t> bank = duplicated_bank(records);
            replace_file(patch_file, bank);
            const std::string size = std::to_string(records) + " records";
            std::vector<Tone> read;
            std::vector<verbs::DuplicateGroup> groups;
            grouping.push_back(measure(("duplicate groups of " + size + " (in memory)").c_str(),
                                       [&] { read = read_all_records(); }, [&] { groups = verbs::duplicate_groups(read); }, 5));
            verb.push_back(measure(("czlib duplicates, " + size).c_str(), [] {}, [] { run_verb_quietly({"duplicates"}); }, 5));
        }
        for (int scale : {2, 1}) {
            testing::TempDir directory(base);
            const int files = 2000 / scale, one_tone = 1900 / scale;
            const std::vector<std::string> line = make_collection(files, one_tone, 18);
            const std::string what = "czlib import, " + std::to_string(one_tone + (files - one_tone) * 18) + " tones from " +
                                     std::to_string(files) + " files";
            import.push_back(measure(what.c_str(), [] {}, [&] { run_verb_quietly(line); }));
        }
        bench::Bounds bounds;
        bounds.at_most("grouping, 32767 records / 16383", grouping[1].ms / grouping[0].ms, 3);
        bounds.at_most("czlib duplicates, 32767 records / 16383", verb[1].ms / verb[0].ms, 3);
        bounds.at_most("czlib import, 2000 files / 1000", import[1].ms / import[0].ms, 3);
        // A verb on a full bank is to answer at once (a tenth of a second);
        // an import of thousands of files within a second.
        bounds.at_most("czlib duplicates, 32767 records", verb[1].ms, 100, "ms");
        bounds.at_most("czlib import, 3700 tones from 2000 files", import[1].ms, 1000, "ms");
        // A few copies of the 4.7 MB bank at most.
        bounds.at_most("peak memory of czlib duplicates, 32767 records", verb[1].peak_mb, 64, "MB");
        bounds.at_most("peak memory of czlib import, 3700 tones", import[1].peak_mb, 64, "MB");
        return bounds.exit_status();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "bench_duplicates: %s\n", failure.what());
        return 1;
    }
}
