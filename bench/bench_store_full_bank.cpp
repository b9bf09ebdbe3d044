// A store into a full patch bank of 32,767 records, end to end: `czlib set`
// run as the shell runs it (lock, read, backup, the new bank made beside the
// old, flushed, renamed, the directory flushed), one record changed each time.
//
// Usage: bench_store_full_bank [DIRECTORY [REPEATS]]
// Works in a fresh directory made inside DIRECTORY (default: the system's
// temporary directory) and removes it afterwards.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/exit_status.h"
#include "platform/files/files.h"
#include "shell/program.h"
#include "store/patch_bank.h"
#include "support/temp_dir.h"

#include "bench_bounds.h"

namespace {

using namespace czlib;
using Clock = std::chrono::steady_clock;

void make_full_bank() {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(most_records_offered) * tone_size);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i % 97);
    replace_file(patch_file, bytes);
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path base = argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path();
    int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 50;
    try {
        testing::TempDir directory(base);
        make_full_bank();
        std::printf("a full bank of %d records (%llu bytes) in %s; %d stores\n", most_records_offered,
                    static_cast<unsigned long long>(*file_length(patch_file)), directory.path().c_str(), repeats);
        // The verb's report goes nowhere; failures still reach standard error.
        std::fflush(stdout);
        const int saved_out = ::dup(STDOUT_FILENO);
        const int nowhere = ::open("/dev/null", O_WRONLY);
        std::vector<double> ms;
        for (int i = 0; i < repeats; ++i) {
            const int number = 1 + (i * 7919) % most_records_offered;
            const std::string record = std::to_string(number);
            const std::optional<Tone> before = read_patch(RecordIndex::from_number(number));
            // The first octave the record does not hold yet: a store that writes.
            for (const char* octave : {"+1", "-1", "0"}) {
                ::dup2(nowhere, STDOUT_FILENO);
                const auto start = Clock::now();
                const int status = run_program({"set", record, std::string("octave=") + octave});
                const double took = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                std::fflush(stdout);
                ::dup2(saved_out, STDOUT_FILENO);
                if (status != exit_status::done) throw std::runtime_error("czlib set " + record + " failed");
                if (read_patch(RecordIndex::from_number(number)) != before) {
                    ms.push_back(took);
                    break;
                }
            }
            if (ms.size() != static_cast<std::size_t>(i) + 1) throw std::runtime_error("czlib set " + record + " wrote nothing");
        }
        std::sort(ms.begin(), ms.end());
        double mean = 0;
        for (double t : ms) mean += t / repeats;
        std::printf("czlib set N octave=...: median %.2f ms  mean %.2f ms  min %.2f ms  max %.2f ms\n", ms[ms.size() / 2], mean,
                    ms.front(), ms.back());
        // A store into a full bank is to answer at once: a tenth of a second.
        bench::Bounds bounds;
        bounds.at_most("median of czlib set into a full bank", ms[ms.size() / 2], 100, "ms");
        return bounds.exit_status();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "bench_store_full_bank: %s\n", failure.what());
        return 1;
    }
}
