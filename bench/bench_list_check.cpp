// `czlib list --check` of a patch bank of 32,767 records against `czlib
// list` of the same bank: at most 3 times as long. Exits 1 when the bound is
// missed.
//
// Usage: bench_list_check [DIRECTORY [REPEATS]]
// Works in a fresh directory made inside DIRECTORY (default: the system's
// temporary directory) and removes it afterwards.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "store/patch_bank.h"
#include "bench_bounds.h"
#include "bench_surroundings.h"
#include "bench_tones.h"
#include "support/temp_dir.h"

namespace {

using namespace czlib;
using Clock = std::chrono::steady_clock;

// The median of `repeats` runs of `arguments`; printed.
double measure(const char* what, int repeats, const std::vector<std::string>& arguments) {
    std::vector<double> ms;
    for (int i = 0; i < repeats; ++i) {
        const auto start = Clock::now();
        bench::run_verb_quietly(arguments);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-44s median %8.3f ms  min %8.3f ms\n", what, ms[ms.size() / 2], ms.front());
    return ms[ms.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path base = argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path();
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 11;
    try {
        testing::TempDir directory(base);
        std::vector<std::uint8_t> bank;
        for (int n = 1; n <= most_records_offered; ++n) {
            const Tone tone = bench::panel_tone(n);
            bank.insert(bank.end(), tone.begin(), tone.end());
        }
        replace_file(patch_file, bank);
        std::printf("patch bank of %d records in %s; %d repeats each\n", most_records_offered, directory.path().c_str(), repeats);
        const double list = measure("czlib list", repeats, {"list"});
        const double check = measure("czlib list --check", repeats, {"list", "--check"});
        bench::Bounds bounds;
        bounds.at_most("list --check / list", check / list, 3);
        return bounds.exit_status();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "bench_list_check: %s\n", failure.what());
        return 1;
    }
}
