// `czlib import` on real numbers, each figure against its bound; exits 1 when
// one is missed:
// - 8,000 one-tone files without names that share one name (*/PAD.SYX, as
//   downloaded packs hold them) take at most 1.5 times as long as 8,000 of
//   distinct names, and twice the files at most 2.5 times as long as half
//   of them: a made-up name is found in constant time per file;
// - 32,767 tones of one file into an empty bank take at most 3 times as long
//   as a plain importer that writes the same bank (reads the messages,
//   decodes their nibbles, writes the file with its backup, flushed and
//   renamed into place, as czlib does);
// - one tone into a bank of 32,766 records at most 3 times as long as the
//   plain importer's append of it.
//
// Usage: bench_import_speed [DIRECTORY [REPEATS]]
// Works in a fresh directory made inside DIRECTORY (default: the system's
// temporary directory) and removes it afterwards.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/cz_models.h"
#include "core/errors.h"
#include "core/wire.h"
#include "platform/files/files.h"
#include "store/patch_bank.h"
#include "bench_bounds.h"
#include "bench_surroundings.h"
#include "bench_tones.h"
#include "support/temp_dir.h"

namespace {

using namespace czlib;
using Clock = std::chrono::steady_clock;
using bench::run_verb_quietly;
using Bytes = std::vector<std::uint8_t>;

double ms_since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// The median of `repeats` runs of `operation`, each after `prepare`; printed.
double measure(const char* what, int repeats, const std::function<void()>& prepare, const std::function<void()>& operation) {
    std::vector<double> ms;
    for (int i = 0; i < repeats; ++i) {
        prepare();
        const auto start = Clock::now();
        operation();
        ms.push_back(ms_since(start));
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-60s median %9.3f ms  min %9.3f ms\n", what, ms[ms.size() / 2], ms.front());
    return ms[ms.size() / 2];
}

void fresh_bank() {
    std::filesystem::remove(patch_file);
    std::filesystem::remove(patch_backup_file);
}

// Writes `bytes` as `path` the way czlib writes a bank: a new file beside
// it, flushed, renamed over it, the directory flushed.
void write_flushed(const std::string& path, std::span<const std::uint8_t> bytes) {
    const std::string fresh = path + ".new";
    const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::fsync(fd) != 0 ||
        ::close(fd) != 0 || ::rename(fresh.c_str(), path.c_str()) != 0)
        throw Error(path + ": the plain importer cannot write it");
    const int directory = ::open(".", O_RDONLY | O_DIRECTORY);
    if (directory < 0 || ::fsync(directory) != 0 || ::close(directory) != 0) throw Error("the plain importer cannot flush the directory");
}

// The plain importer: every F0 44 00 00 7n 21 pp message of 288 nibbles
// becomes a record; the old bank is copied to the backup first.
void plain_import(const std::string& syx) {
    const Bytes file = read_whole(syx);
    Bytes bank = std::filesystem::exists(patch_file) ? read_whole(patch_file) : Bytes{};
    if (!bank.empty()) write_flushed(patch_backup_file, bank);
    constexpr std::size_t header = 7, nibbles = 2 * tone_size;
    for (std::size_t at = 0; at + header + nibbles < file.size();) {
        if (file[at] != 0xF0 || file[at + 1] != 0x44 || file[at + 5] != 0x21 || file[at + header + nibbles] != 0xF7) {
            ++at;
            continue;
        }
        for (std::size_t byte = 0; byte < tone_size; ++byte) {
            const std::size_t low = at + header + 2 * byte;
            bank.push_back(static_cast<std::uint8_t>(file[low] | file[low + 1] << 4));
        }
        at += header + nibbles + 1;
    }
    write_flushed(patch_file, bank);
}

Bytes unnamed_message(const Tone& tone) {
    Bytes message;
    cz::append_data_message(message, 0, cz::take_request_101, 0x20, std::span(tone).first(cz::cz101_tone_size));
    return message;
}

// `files` one-tone files without names: each in a folder of its own as
// PAD.SYX, or side by side with names of their own. Their arguments.
std::vector<std::string> pad_files(int files, bool shared_name) {
    std::vector<std::string> arguments{"import"};
    for (int n = 0; n < files; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, shared_name ? "same/%05d/PAD.SYX" : "distinct/P%05d.SYX", n);
        std::filesystem::create_directories(std::filesystem::path(name).parent_path());
        replace_file(name, unnamed_message(bench::panel_tone(n)));
        arguments.push_back(name);
    }
    return arguments;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path base = argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path();
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    bench::Bounds bounds;
    try {
        testing::TempDir directory(base);
        std::printf("in %s; %d repeats each\n", directory.path().c_str(), repeats);

        const std::vector<std::string> same = pad_files(8000, true), distinct = pad_files(8000, false);
        const std::vector<std::string> half(same.begin(), same.begin() + 4001);
        const double shared = measure("import of 8,000 files all named PAD.SYX", repeats, fresh_bank, [&] { run_verb_quietly(same); });
        const double apart = measure("import of 8,000 files of distinct names", repeats, fresh_bank, [&] { run_verb_quietly(distinct); });
        const double fewer = measure("import of 4,000 files all named PAD.SYX", repeats, fresh_bank, [&] { run_verb_quietly(half); });
        bounds.at_most("8,000 of one name / 8,000 of distinct names", shared / apart, 1.5);
        bounds.at_most("8,000 of one name / 4,000 of one name", shared / fewer, 2.5);

        Bytes all;
        for (int n = 1; n <= most_records_offered; ++n) cz::append_tone_message(all, bench::panel_tone(n), 0, cz::edit_buffer);
        replace_file("all.syx", all);
        const double plain = measure("plain importer: 32,767 tones into an empty bank", repeats, fresh_bank, [] { plain_import("all.syx"); });
        const Bytes plain_bank = read_whole(patch_file);
        const double czlib = measure("czlib import: 32,767 tones into an empty bank", repeats, fresh_bank, [] { run_verb_quietly({"import", "all.syx"}); });
        if (read_whole(patch_file) != plain_bank) throw Error("czlib's bank is not the plain importer's");
        bounds.at_most("czlib / plain importer, 32,767 tones", czlib / plain, 3.0);

        Bytes one;
        cz::append_tone_message(one, bench::panel_tone(0), 0, cz::edit_buffer);
        replace_file("one.syx", one);
        const Bytes nearly_full(plain_bank.begin(), plain_bank.end() - tone_size);
        auto nearly_full_bank = [&] {
            fresh_bank();
            replace_file(patch_file, nearly_full);
        };
        const double plain_one = measure("plain importer: 1 tone into 32,766 records", repeats, nearly_full_bank, [] { plain_import("one.syx"); });
        const double czlib_one =
            measure("czlib import: 1 tone into 32,766 records", repeats, nearly_full_bank, [] { run_verb_quietly({"import", "one.syx"}); });
        bounds.at_most("czlib / plain importer, 1 tone into a full bank", czlib_one / plain_one, 3.0);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "bench_import_speed: %s\n", failure.what());
        return 1;
    }
    return bounds.exit_status();
}
