// Storing into and deleting from a patch bank of 32,767 records (the most the
// record dialogue counts): time per operation, each including the backup
// (the old bank under the name CZPBAK.DAT) and the new bank made beside the
// old one, flushed and renamed over it.
//
// Usage: bench_patch_bank [DIRECTORY [REPEATS]]
// Works in a fresh directory made inside DIRECTORY (default: the system's
// temporary directory) and removes it afterwards.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "support/screen_console.h"
#include "commands/patch_commands.h"
#include "commands/pickers.h"
#include "store/patch_bank.h"
#include "support/temp_dir.h"
#include "support/test_writer.h"

#include "bench_bounds.h"

namespace {

using namespace czlib;
using Clock = std::chrono::steady_clock;

constexpr int bank_records = most_records_offered;

Tone named_tone(int number) {
    Tone tone{};
    for (std::size_t i = 0; i < tone_size; ++i) tone[i] = static_cast<std::uint8_t>(number + i);
    std::snprintf(reinterpret_cast<char*>(tone.data() + name_offset), name_length, "BENCH %09d", number);
    return tone;
}

void make_bank() {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(bank_records) * tone_size);
    for (int n = 1; n <= bank_records; ++n) {
        Tone tone = named_tone(n);
        bytes.insert(bytes.end(), tone.begin(), tone.end());
    }
    replace_file(patch_file, bytes);
}

// Each operation on a full bank is to answer at once: a median of at most a
// tenth of a second, backup and flush included.
constexpr double most_median_ms = 100;

// Runs `operation` `repeats` times, prints the median, mean and extremes and
// holds the median to its bound.
void measure(bench::Bounds& bounds, const char* what, int repeats, const std::function<void(int)>& operation) {
    std::vector<double> ms;
    for (int i = 0; i < repeats; ++i) {
        auto start = Clock::now();
        operation(i);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    double mean = 0;
    for (double t : ms) mean += t / repeats;
    std::printf("%-44s median %8.3f ms  mean %8.3f ms  min %8.3f ms  max %8.3f ms\n", what, sorted[sorted.size() / 2],
                mean, sorted.front(), sorted.back());
    bounds.at_most(std::string("median of ") + what, sorted[sorted.size() / 2], most_median_ms, "ms");
}

// Menu choice 4 with the record number typed at the first prompt.
void delete_by_dialogue(int record) {
    ScreenConsole console;
    console.type_line(std::to_string(record));
    delete_patch(console);
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path base = argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path();
    int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 50;
    bench::Bounds bounds;
    auto measure = [&bounds](const char* what, int times, const std::function<void(int)>& operation) {
        ::measure(bounds, what, times, operation);
    };

    try {
        testing::TempDir directory(base);
        const std::filesystem::path& work = directory.path();
        make_bank();
        std::printf("patch bank of %d records, %llu bytes, in %s; %d repeats each\n", bank_records,
                    static_cast<unsigned long long>(*file_length(patch_file)), work.c_str(), repeats);

        Tone tone = named_tone(0);
        measure("store over a record (backup + write)", repeats,
                [&](int i) { write_patch(testing::writer(), RecordIndex((i * 7919) % bank_records), tone); });
        measure("delete a middle record (choice 4)", repeats,
                [](int i) { delete_by_dialogue(1 + (i * 7919) % (bank_records - 1)); });
        measure("delete the last record (choice 4)", repeats, [](int i) { delete_by_dialogue(bank_records - i); });
        measure("store a new last record (backup + append)", repeats,
                [&](int i) { write_patch(testing::writer(), RecordIndex(bank_records - repeats + i), tone); });
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "bench_patch_bank: %s\n", failure.what());
        return 1;
    }
    return bounds.exit_status();
}
