// `czlib list` of a patch bank of 32,767 records against one read of the
// file plus printing the same lines, and `czlib import` of one tone into a
// bank with room for just that one (32,766 records), backup included.
//
// Usage: bench_list_import [DIRECTORY [REPEATS]]
// Works in a fresh directory made inside DIRECTORY (default: the system's
// temporary directory) and removes it afterwards.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "commands/verbs/verb_text.h"
#include "commands/verbs/verbs.h"
#include "core/errors.h"
#include "core/exit_status.h"
#include "core/wire.h"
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

constexpr int full_bank = most_records_offered;

Tone named_tone(int number) {
    Tone tone{};
    for (std::size_t i = 0; i < name_offset; ++i) tone[i] = static_cast<std::uint8_t>(number + i);
    std::snprintf(reinterpret_cast<char*>(tone.data() + name_offset), name_length, "BENCH %09d", number);
    tone[tone_size - 1] = ' ';
    return tone;
}

std::vector<std::uint8_t> records_bytes(int records) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(records) * tone_size);
    for (int n = 1; n <= records; ++n) {
        Tone tone = named_tone(n);
        bytes.insert(bytes.end(), tone.begin(), tone.end());
    }
    return bytes;
}

// Runs `operation` `repeats` times; prints and returns the median in ms.
double measure(const char* what, int repeats, const std::function<void()>& prepare, const std::function<void()>& operation) {
    std::vector<double> ms;
    for (int i = 0; i < repeats; ++i) {
        prepare();
        auto start = Clock::now();
        operation();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-52s median %8.3f ms  min %8.3f ms  max %8.3f ms\n", what, ms[ms.size() / 2], ms.front(), ms.back());
    return ms[ms.size() / 2];
}


}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path base = argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path();
    int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 21;
    bench::Bounds bounds;
    try {
        testing::TempDir directory(base);
        const std::filesystem::path& work = directory.path();
        const std::vector<std::uint8_t> full = records_bytes(full_bank);
        replace_file(patch_file, full);
        std::printf("patch bank of %d records, %zu bytes, in %s; %d repeats each\n", full_bank, full.size(), work.c_str(),
                    repeats);
        auto nothing = [] {};

        // The floor: one read of the file, and printing its lines into memory.
        std::vector<std::uint8_t> read;
        double one_read = measure("one read of CZPATCH.DAT", repeats, nothing, [&] { read = read_whole(patch_file); });
        double printing = measure("printing the 32,767 lines from that read", repeats, nothing, [&] {
            std::ostringstream out;
            std::string lines;
            for (std::size_t index = 0; index < read.size() / tone_size; ++index) {
                Tone tone;
                std::copy_n(read.begin() + static_cast<std::ptrdiff_t>(index * tone_size), tone_size, tone.begin());
                lines += verbs::record_column(RecordIndex(index)) + "  " + printable_name(tone) + "\n";
            }
            out << lines;
        });
        double list = measure("czlib list (whole bank)", repeats, nothing, [] { run_verb_quietly({"list"}); });
        bounds.at_most("list / (one read + printing)", list / (one_read + printing), 2);

        // Import of one new tone into a bank with room for one record more.
        std::vector<std::uint8_t> message;
        cz::append_tone_message(message, named_tone(0), 0, 0);
        replace_file("one.syx", message);
        const std::vector<std::uint8_t> nearly_full(full.begin(), full.end() - tone_size);
        double import = measure("czlib import of 1 tone into 32,766 records", repeats,
                                [&] { replace_file(patch_file, nearly_full); }, [] { run_verb_quietly({"import", "one.syx"}); });
        bounds.at_most("import, backup and its flush to the disk included", import, 20, "ms");
        const double refused = measure("czlib import refused by a bank of 32,767 records", repeats, [&] { replace_file(patch_file, full); }, [] {
            BenchSurroundings surroundings;
            (void)run_verb({"import", "one.syx"}, surroundings);
        });
        // A full bank is refused before its records are read.
        bounds.at_most("import refused by a full bank / one read of the bank", refused / one_read, 1);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "bench_list_import: %s\n", failure.what());
        return 1;
    }
    return bounds.exit_status();
}
