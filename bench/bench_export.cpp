// `czlib export all.syx all` of a patch bank of 32,767 records, each run a
// process as the shell starts it, against `cp` of the same bank file followed
// by a sync of the copy: the export is to take at most 3 times as long. The
// export writes twice the bytes cp does (two nibbles a byte) and, as every
// file czlib writes, flushes them to the disk before it renames them into
// place, so the like for like is a copy flushed too; the figure against cp
// alone is printed beside it. The CZ-101 form of all, though nearly every
// record holds CZ-1 line levels or velocities, is to take at most 1.25 times
// as long as the CZ-1's: the same records, written and flushed alike, the
// warnings counted and the first few named, never a text per record.
// Exits 1 when a bound is missed.
//
// Usage: bench_export [DIRECTORY [REPEATS]]
// Works in a fresh directory made inside DIRECTORY (default: the system's
// temporary directory) and removes it afterwards.

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <vector>

#include "core/errors.h"
#include "platform/files/files.h"
#include "store/patch_bank.h"
#include "support/temp_dir.h"

#include "bench_bounds.h"

extern char** environ;

namespace {

using namespace czlib;
using Clock = std::chrono::steady_clock;

std::vector<std::uint8_t> full_bank_bytes() {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(most_records_offered) * tone_size);
    for (int n = 1; n <= most_records_offered; ++n) {
        Tone tone{};
        // Every byte from the number: the high nibbles of the end bytes and line levels are mostly set.
        for (std::size_t i = 0; i < name_offset; ++i) tone[i] = static_cast<std::uint8_t>(n * 3 + i);
        std::snprintf(reinterpret_cast<char*>(tone.data() + name_offset), name_length, "BENCH %09d", n);
        tone[tone_size - 1] = ' ';
        bytes.insert(bytes.end(), tone.begin(), tone.end());
    }
    return bytes;
}

// Runs the program with `arguments`, its output thrown away; the time in ms.
// The file it makes is removed first, outside the time, so that neither
// program pays for taking away the one before.
double run_once(const std::vector<std::string>& arguments, const std::string& made) {
    std::filesystem::remove(made);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t child = 0;
    int failed = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) throw Error(arguments[0] + ": cannot start it: " + std::strerror(failed));
    int status = 0;
    if (waitpid(child, &status, 0) < 0) throw Error(arguments[0] + ": cannot wait for it: " + std::strerror(errno));
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw Error(arguments[0] + " " + arguments.back() + " failed");
    return ms;
}

// The median of `repeats` runs; printed with the fastest and the slowest.
double measure(const char* what, int repeats, const std::vector<std::string>& arguments, const std::string& made) {
    std::vector<double> ms;
    for (int i = 0; i < repeats; ++i) ms.push_back(run_once(arguments, made));
    std::sort(ms.begin(), ms.end());
    std::printf("%-44s median %8.3f ms  min %8.3f ms  max %8.3f ms\n", what, ms[ms.size() / 2], ms.front(), ms.back());
    return ms[ms.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path base = argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path();
    int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 21;
    try {
        testing::TempDir directory(base);
        const std::vector<std::uint8_t> bank = full_bank_bytes();
        replace_file(patch_file, bank);
        std::printf("patch bank of %d records, %zu bytes, in %s; %d repeats each\n", most_records_offered, bank.size(),
                    directory.path().c_str(), repeats);
        const double cp = measure("cp CZPATCH.DAT copy.dat", repeats, {"cp", patch_file, "copy.dat"}, "copy.dat");
        // The same copy flushed to the disk, as czlib flushes what it writes.
        const double flushed_cp = measure("cp, then sync copy.dat", repeats,
                                          {"sh", "-c", std::string("cp ") + patch_file + " copy.dat && sync copy.dat", "copy.dat"},
                                          "copy.dat");
        const double all = measure("czlib export all.syx all", repeats, {CZLIB_BINARY, "export", "all.syx", "all"}, "all.syx");
        std::printf("export / (cp, then sync) = %.2f; all.syx holds %ju bytes\n", all / flushed_cp,
                    static_cast<std::uintmax_t>(std::filesystem::file_size("all.syx")));
        const double family =
            measure("czlib export --model=cz101 all.syx all", repeats, {CZLIB_BINARY, "export", "--model=cz101", "all.syx", "all"}, "all.syx");
        std::printf("export --model=cz101 / cp = %.2f\n", family / cp);
        bench::Bounds bounds;
        // czlib flushes every file it writes before its rename: the like for
        // like is a copy that is flushed too. Against cp alone, the flush of
        // 9.7 MB takes more than three copies' time on its own.
        std::printf("export / cp = %.2f (cp flushes nothing)\n", all / cp);
        bounds.at_most("export / (cp, then sync)", all / flushed_cp, 3);
        bounds.at_most("export --model=cz101 / export", family / all, 1.25);
        return bounds.exit_status();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_export: %s\n", e.what());
        return 1;
    }
}
