// A czlib killed at any instant of a change: afterwards every file of the
// collection holds its old content or its new one, and the backup is whole.
// Each operation runs in a child that is killed (SIGKILL) after a random
// delay within the time the operation takes; the kills that landed while it
// was at work are counted.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>

#include "store/library.h"
#include "store/names_file.h"
#include "store/patch_bank.h"
#include "store/patch_files.h"
#include "support/temp_dir.h"
#include "support/test_writer.h"

namespace czlib {
namespace {

using testing::bank_file_bytes;
using testing::file_bytes;
using testing::numbered_tone;
using testing::put_file;
using Bytes = std::vector<std::uint8_t>;
using Files = std::map<std::string, Bytes>;

const char* const collection_files[] = {patch_file, patch_backup_file, library_file, library_backup_file, names_file};

Files files_now() {
    Files files;
    // A missing file gets no entry, so the test can tell a file that is gone from one that is
    // empty.
    for (const char* file : collection_files)
        if (std::filesystem::exists(file)) files[file] = file_bytes(file);
    return files;
}

void put_files(const Files& files) {
    // All five names are cleared first, so a file that `files` lacks cannot survive from the round
    // before.
    for (const char* file : collection_files) std::filesystem::remove(file);
    for (const auto& [name, bytes] : files) put_file(name, bytes);
}

std::vector<Tone> numbered_tones(int first, int count) {
    std::vector<Tone> tones;
    for (int n = first; n < first + count; ++n) tones.push_back(numbered_tone(n));
    return tones;
}

// Runs `change` in a child; `kill_after` nothing: to its end. Returns true
// when the child was killed before it ended.
bool run_child(const std::function<void(const CollectionWriter&)>& change, std::optional<std::chrono::microseconds> kill_after) {
    // The child works on a copy of the parent's memory but on the same directory, so the parent
    // can read the files it leaves behind.
    pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        // The child must never return into the test runner. An exception becomes status 1, and
        // _exit skips the exit handlers and the output buffers inherited from the parent, which
        // would otherwise run or print twice.
        int status = 0;
        try {
            change(testing::writer());
        } catch (...) {
            status = 1;
        }
        ::_exit(status);
    }
    // The delay counts from the fork, so it includes the child's start. A child that has already
    // ended stays a zombie until waitpid, so its pid cannot pass to another process before the
    // kill.
    if (kill_after) {
        ::usleep(static_cast<useconds_t>(kill_after->count()));
        ::kill(child, SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Only a run to the end must succeed, because the test takes its time and its new contents
    // from it.
    if (!kill_after && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) throw std::runtime_error("the change failed");
    // A child that ended before the signal reached it exited by itself, which gives false: that
    // kill did not land.
    return WIFSIGNALED(status);
}

struct Operation {
    const char* what;
    Files before;
    std::function<void(const CollectionWriter&)> change;
};

std::vector<Operation> operations() {
    const Bytes large_bank = bank_file_bytes(20000);
    // Each old content differs from what the operations write, or old and new could not be told
    // apart. Here every entry is 0x0303 = 771, while the edit writes 77.
    const Bytes library(4 * library_size, 3);
    const Files before{{patch_file, large_bank},
                       {patch_backup_file, bank_file_bytes(7)},
                       {library_file, library},
                       {library_backup_file, Bytes(library_size, 9)},
                       {names_file, Bytes(1024, 'n')}};
    NameTable names{};
    names.fill('m');
    Library entries{};
    entries.fill(77);
    // The lambdas copy `names` and `entries`, since they run after this function has returned.
    return {
        {"an import of 12,000 tones", before,
         [](const CollectionWriter& writer) { write_records(writer, RecordIndex(20000), numbered_tones(30000, 12000)); }},
        {"a store over a record", before,
         [](const CollectionWriter& writer) { write_patch(writer, RecordIndex(9999), numbered_tone(99999)); }},
        {"a delete of a middle record", before, [](const CollectionWriter& writer) { delete_record(writer, RecordIndex(500)); }},
        {"a delete of the last record", before, [](const CollectionWriter& writer) { delete_record(writer, RecordIndex(19999)); }},
        {"a library edit", before,
         [entries](const CollectionWriter& writer) { write_library(writer, 2, entries); }},
        {"a names rewrite", before, [names](const CollectionWriter& writer) { save_names(writer, names); }},
        {"a pull: a bank of 64 tones, then the names", before,
         [names](const CollectionWriter& writer) {
             // Records count from 0, so the bank ends at 19999. The next multiple of 64 is 313 *
             // 64 = 20032, which makes this write start 32 records past the old end. A kill
             // between the two calls may leave a new bank beside old names; that passes, as each
             // file is judged alone.
             write_records(writer, RecordIndex(20032), numbered_tones(50000, 64));
             save_names(writer, names);
         }},
    };
}

TEST(Kills, EveryFileIsOldOrNewAndTheBackupWholeWhereverAChangeIsKilled) {
    const int kills = std::getenv("CZLIB_KILLS") ? std::atoi(std::getenv("CZLIB_KILLS")) : 12;
    // The seed is fixed, but the instants still vary between runs because they are scaled to the
    // measured time.
    std::mt19937 random(20261231);
    for (const Operation& operation : operations()) {
        SCOPED_TRACE(operation.what);
        testing::TempDir dir;
        put_files(operation.before);
        const auto started = std::chrono::steady_clock::now();
        // This undisturbed run comes first: it gives the span to pick kills from and the contents
        // that count as new.
        run_child(operation.change, std::nullopt);
        const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
        const Files after = files_now();
        int landed = 0, torn = 0;
        for (int k = 0; k < kills; ++k) {
            put_files(operation.before);
            std::uniform_int_distribution<long> instant(0, took.count());
            if (run_child(operation.change, std::chrono::microseconds(instant(random)))) ++landed;
            const Files now = files_now();
            for (const char* file : collection_files) {
                SCOPED_TRACE(file);
                auto old_content = operation.before.find(file);
                auto new_content = after.find(file);
                auto content = now.find(file);
                // The operations all start with the five files present, so a missing one is a
                // failure and ends the whole test.
                ASSERT_NE(content, now.end()) << "gone";
                // For a file the operation leaves alone, old and new are equal and both flags are
                // true.
                const bool old_one = old_content != operation.before.end() && content->second == old_content->second;
                const bool new_one = new_content != after.end() && content->second == new_content->second;
                EXPECT_TRUE(old_one || new_one) << "torn: " << content->second.size() << " bytes";
                if (!old_one && !new_one) ++torn;
            }
            // The backup is the bank as it was whenever the bank is new.
            if (now.at(patch_file) != operation.before.at(patch_file)) {
                // This holds only if the backup is complete before the bank is replaced. A new
                // backup beside an old bank is allowed, as from a kill between the two steps.
                EXPECT_EQ(now.at(patch_backup_file), operation.before.at(patch_file));
            }
        }
        // The landed count is only reported, not checked: a run in which every child finished in
        // time still passes.
        std::printf("[ kills    ] %s: %d of %d kills landed during the change (%lld us); files torn: %d\n", operation.what,
                    landed, kills, static_cast<long long>(took.count()), torn);
    }
}

}  // namespace
}  // namespace czlib
