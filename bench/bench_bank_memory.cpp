// The peak memory (resident set) of the jobs that read the whole bank, list,
// duplicates, export, and of import, against the size of what they read: the
// czlib program itself runs each case in a fresh directory, and its peak is
// what the system reports for it when it ends (this process's own peak, a
// few MB, included). Each job's peak on a bank of one record is its base.
// Bounds: a bank of 32,767 records (the most record numbers reach) within
// twice its size above the base for list, duplicates and an export of one
// record; an export of all of them within the file it writes plus one bank
// file above the base (the file is written as one step, so it is held whole);
// banks of 100 MB, 1 GB and 4 GB (sparse: no disk is used) refused by name,
// each under 100 MB; an import of sixteen 64 MiB files of one tone repeated
// within 5 MB of the peak of two such files, and under 150 MB (one file read
// whole with its 225,000 tones, beside what the one before left to the allocator).
//
// Usage: bench_bank_memory [DIRECTORY]
// Works in a fresh directory made inside DIRECTORY (default: the system's
// temporary directory) and removes it afterwards.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/tone.h"
#include "core/wire.h"
#include "platform/files/files.h"
#include "store/patch_bank.h"
#include "support/temp_dir.h"

#include "bench_bounds.h"
#include "bench_processes.h"

namespace {

using namespace czlib;
using Bytes = std::vector<std::uint8_t>;

constexpr double megabyte = 1000 * 1000;
constexpr double goal_mb = 100;
// An import reads one file whole (at most 64 MiB) and holds its tones until
// the repeats among them are dropped: its peak is one file's, whatever the
// number of files.
constexpr double import_most_mb = 150;

using bench::in_child;
using bench::Peak;

Peak czlib_peak(const std::vector<std::string>& args) { return bench::czlib_peak(CZLIB_BINARY, args); }

// A tone of its own for each number, every tenth a copy of the one before.
Tone numbered(int number) {
    if (number % 10 == 9) --number;
    Tone tone{};
    for (std::size_t i = 0; i < name_offset; ++i) tone[i] = static_cast<std::uint8_t>((number * 131 + i * 7 + number / 256) & 0x0F);
    char name[name_length + 1];
    std::snprintf(name, sizeof name, "BANK %011d", number);
    std::copy_n(name, name_length, tone.begin() + name_offset);
    return tone;
}

void write_bytes(const std::string& name, const Bytes& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + name);
}

void full_bank() {
    Bytes bytes;
    for (int n = 0; n < most_records_offered; ++n) {
        const Tone tone = numbered(n);
        bytes.insert(bytes.end(), tone.begin(), tone.end());
    }
    write_bytes(patch_file, bytes);
}

// The repeats of one tone message that fill a file of the 64 MiB czlib reads at most.
void repeats_file(const std::string& name) {
    Bytes message;
    cz::append_tone_message(message, numbered(1), 0, cz::edit_buffer);
    Bytes file;
    file.reserve(input_limit);
    while (file.size() + message.size() <= input_limit) file.insert(file.end(), message.begin(), message.end());
    write_bytes(name, file);
}

void sparse_bank(std::uintmax_t size) {
    write_bytes(patch_file, {});
    std::filesystem::resize_file(patch_file, size);
}

std::string job_name(const std::vector<std::string>& job) {
    std::string name;
    for (const std::string& word : job) name += (name.empty() ? "" : " ") + word;
    return name;
}

// Every case, in the current directory `where`.
void measure(bench::Bounds& bounds, const std::filesystem::path& where) {
    std::printf("peak resident memory of czlib, in %s\n", where.c_str());
    const std::vector<std::vector<std::string>> jobs = {
        {"list"}, {"list", "bank:1"}, {"duplicates"}, {"export", "out.syx", "1"}, {"export", "out.syx", "all"}};

    // Each job's base: a bank of one record, so that the exports have something to write.
    std::vector<double> base_mb;
    const Tone one = numbered(1);
    write_bytes(patch_file, Bytes(one.begin(), one.end()));
    for (const auto& job : jobs) base_mb.push_back(czlib_peak(job).mb);

    in_child(full_bank);
    const double bank_mb = static_cast<double>(most_records_offered) * tone_size / megabyte;
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        const Peak peak = czlib_peak(jobs[j]);
        const double grown = peak.mb - base_mb[j];
        std::printf("%-20s 32,767 records (%.1f MB)  exit %d  peak %6.1f MB, %5.1f MB above its base\n", job_name(jobs[j]).c_str(),
                    bank_mb, peak.status, peak.mb, grown);
        bounds.exactly("exit status, " + job_name(jobs[j]) + ", 32,767 records", peak.status, 0);
        const bool writes_all = jobs[j].back() == "all";
        const double written_mb = writes_all ? static_cast<double>(std::filesystem::file_size("out.syx")) / megabyte : 0;
        bounds.at_most("memory above the base, " + job_name(jobs[j]) + ", 32,767 records", grown,
                       writes_all ? written_mb + bank_mb : 2 * bank_mb, "MB");
    }

    for (std::uintmax_t size : {std::uintmax_t{100'000'000}, std::uintmax_t{1'000'000'000}, std::uintmax_t{4} << 30}) {
        sparse_bank(size);
        for (const auto& job : jobs) {
            const Peak peak = czlib_peak(job);
            const std::string what = job_name(job) + ", a bank of " + std::to_string(size / 1'000'000) + " MB";
            std::printf("%-20s %6ju MB bank (refused)  exit %d  peak %6.1f MB\n", job_name(job).c_str(),
                        static_cast<std::uintmax_t>(size / 1'000'000), peak.status, peak.mb);
            bounds.exactly("exit status, " + what, peak.status, 1);
            bounds.at_most("peak memory, " + what, peak.mb, goal_mb, "MB");
        }
    }

    // Sixteen files of 64 MiB, each one tone repeated: one file under sixteen names.
    std::filesystem::remove(patch_file);
    in_child([] { repeats_file("repeats.syx"); });
    std::vector<std::string> import{"import"};
    for (int i = 0; i < 16; ++i) {
        const std::string name = "repeats-" + std::to_string(i) + ".syx";
        std::filesystem::create_symlink("repeats.syx", name);
        import.push_back(name);
    }
    const Peak two = czlib_peak({"import", "repeats-0.syx", "repeats-1.syx"});
    std::filesystem::remove(patch_file);
    const Peak sixteen = czlib_peak(import);
    std::printf("%-20s  2 x 64 MiB of one tone  exit %d  peak %6.1f MB\n", "import", two.status, two.mb);
    std::printf("%-20s 16 x 64 MiB of one tone  exit %d  peak %6.1f MB\n", "import", sixteen.status, sixteen.mb);
    bounds.exactly("exit status, import of 16 x 64 MiB", sixteen.status, 0);
    bounds.at_most("peak memory, import of 16 x 64 MiB, above that of two such files", sixteen.mb - two.mb, 5, "MB");
    bounds.at_most("peak memory, import of 16 x 64 MiB", sixteen.mb, import_most_mb, "MB");
}

}  // namespace

int main(int argc, char** argv) {
    bench::Bounds bounds;
    try {
        testing::TempDir directory(argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path());
        measure(bounds, directory.path());
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "bench_bank_memory: %s\n", failure.what());
        return 1;
    }
    return bounds.exit_status();
}
