// What czlib's files promise whatever happens: a backup is the old one or the
// whole new one, a failed change leaves the file as it was, a link or a
// special file in place of one of czlib's files is refused by name.

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>

#include "core/errors.h"
#include "platform/files/files.h"
#include "store/channel_file.h"
#include "store/collection.h"
#include "store/library.h"
#include "store/names_file.h"
#include "store/patch_bank.h"
#include "store/patch_files.h"
#include "support/full_disk.h"
#include "support/temp_dir.h"
#include "support/test_writer.h"

namespace czlib {
namespace {

using ::testing::HasSubstr;
using testing::bank_file_bytes;
using testing::file_bytes;
using testing::numbered_tone;
using testing::put_file;
using Bytes = std::vector<std::uint8_t>;

struct FileSafety : ::testing::Test {
    testing::TempDir dir;
};

// Nothing but the files named: no temporary copy is left behind.
std::vector<std::string> directory_names() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// --- backups ----------------------------------------------------------------

// Runs `write` in a child that the system ends (SIGXFSZ) when a write of it
// passes 1000 bytes; true when it was ended so. `child` is told its pid.
bool killed_while_writing(const std::function<void()>& write, pid_t* child = nullptr) {
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        rlimit limit{1000, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, SIG_DFL);
        try {
            write();
        } catch (...) {
        }
        ::_exit(0);
    }
    if (child) *child = pid;
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ;
}

// The backup is the old bank itself under a second name, made once the new
// bank is whole: a change killed while it writes leaves the bank and the old
// backup as they were.
TEST_F(FileSafety, AChangeKilledPartWayLeavesTheBankAndTheBackupWhole) {
    put_file(patch_file, bank_file_bytes(200));
    put_file(patch_backup_file, bank_file_bytes(7));
    ASSERT_TRUE(killed_while_writing([] { write_patch(testing::writer(), RecordIndex(0), numbered_tone(9)); }))
        << "the change was not killed part-way";
    EXPECT_EQ(file_bytes(patch_backup_file), bank_file_bytes(7)) << "the backup was replaced before the new bank was whole";
    EXPECT_THAT(directory_names(), ::testing::Contains(::testing::HasSubstr(".tmp"))) << "the kill left its copy";
    write_channel(testing::writer(), Channel(1));
    EXPECT_THAT(directory_names(), ::testing::Not(::testing::Contains(::testing::HasSubstr(".tmp"))))
        << "the next change did not remove it";
    EXPECT_EQ(file_bytes(patch_file), bank_file_bytes(200));
}

TEST_F(FileSafety, AChangeThatFailsKeepsTheOldBackup) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
        const char* says;
    };
    const Case cases[] = {
        {"the bank cannot be read", [] { std::filesystem::create_directory(patch_file); },
         "CZPATCH.DAT: cannot open: Is a directory; the bank is as it was"},
        {"the bank is missing and the new one does not fit", [] {}, "CZPATCH.DAT: cannot write: File too large; the bank is as it was"},
        {"the bank is a dangling link", [] { std::filesystem::create_symlink("unmounted/CZPATCH.DAT", patch_file); },
         "CZPATCH.DAT: refused: it is a symbolic link"},
        {"the bank does not fit", [] { put_file(patch_file, bank_file_bytes(1)); },
         "CZPATCH.DAT: cannot write: File too large; the bank is as it was"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempDir fresh;
        put_file(patch_backup_file, bank_file_bytes(7));
        c.prepare();
        testing::FullDisk full(100);
        try {
            write_patch(testing::writer(), RecordIndex(0), numbered_tone(9));
            ADD_FAILURE() << "no failure";
        } catch (const FileError& failure) {
            EXPECT_THAT(failure.what(), HasSubstr(c.says));
        }
        EXPECT_EQ(file_bytes(patch_backup_file), bank_file_bytes(7));
        EXPECT_THAT(directory_names(), ::testing::Not(::testing::Contains(::testing::HasSubstr(".tmp"))));
    }
}

// A change refused because the file may not be written, of the bank or the
// libraries, leaves the file and its old backup as they were. Root may write
// any file: the change then runs as another user.
TEST_F(FileSafety, AChangeRefusedForPermissionKeepsTheFileAndTheOldBackup) {
    struct Case {
        const char* file;
        const char* backup;
        std::function<void(const CollectionWriter&)> change;
        const char* says;
    };
    const Case cases[] = {
        {patch_file, patch_backup_file, [](const CollectionWriter& w) { write_patch(w, RecordIndex(0), numbered_tone(9)); },
         "CZPATCH.DAT: cannot open: Permission denied; the bank is as it was"},
        {patch_file, patch_backup_file, [](const CollectionWriter& w) { delete_record(w, RecordIndex(2)); },
         "CZPATCH.DAT: cannot open: Permission denied; the bank is as it was"},
        {library_file, library_backup_file, [](const CollectionWriter& w) { write_library(w, 0, Library{}); },
         "CZPATCH.LIB: cannot open: Permission denied; the library file is as it was"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        testing::TempDir fresh;
        put_file(c.file, bank_file_bytes(3));
        put_file(c.backup, bank_file_bytes(7));
        ASSERT_EQ(::chmod(c.file, 0444), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            constexpr uid_t nobody = 65534;
            if (::geteuid() == 0 && (::chown(".", nobody, nobody) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)) ::_exit(2);
            try {
                c.change(testing::writer());
            } catch (const FileError& failure) {
                ::_exit(std::string(failure.what()) == c.says ? 0 : 3);
            }
            ::_exit(4);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << " (3: another text, 4: no failure)";
        EXPECT_EQ(file_bytes(c.file), bank_file_bytes(3));
        EXPECT_EQ(file_bytes(c.backup), bank_file_bytes(7)) << "the backup was replaced by a refused change";
        EXPECT_THAT(directory_names(), ::testing::Not(::testing::Contains(HasSubstr(".tmp"))));
    }
}

TEST_F(FileSafety, ALibraryChangeThatDoesNotFitKeepsTheOldBackup) {
    put_file(library_file, Bytes(4096, 1));
    put_file(library_backup_file, Bytes(128, 7));
    {
        testing::FullDisk full(1000);
        try {
            write_library(testing::writer(), 3, Library{});
            ADD_FAILURE() << "no failure";
        } catch (const FileError& failure) {
            EXPECT_THAT(failure.what(), HasSubstr("CZPATCH.LIB: cannot write: File too large; the library file is as it was"));
        }
    }
    EXPECT_EQ(file_bytes(library_file), Bytes(4096, 1));
    EXPECT_EQ(file_bytes(library_backup_file), Bytes(128, 7));
    EXPECT_THAT(directory_names(), ::testing::Not(::testing::Contains(HasSubstr(".tmp"))));
}

// --- changes that happen whole or not at all ----------------------------------

TEST_F(FileSafety, AWriteOfManyRecordsThatFailsLeavesTheBankAsItWas) {
    std::vector<Tone> tones;
    for (int n = 10; n < 37; ++n) tones.push_back(numbered_tone(n));
    for (std::size_t remainder : {0u, 50u}) {
        SCOPED_TRACE(remainder);
        put_file(patch_file, bank_file_bytes(3, remainder));
        testing::FullDisk full(3 * tone_size + 1000);  // room for 7 more records and a fragment
        try {
            write_records(testing::writer(), RecordIndex(3), tones);
            ADD_FAILURE() << "the disk did not fill up";
        } catch (const FileError& failure) {
            EXPECT_THAT(failure.what(), HasSubstr("CZPATCH.DAT: cannot write: File too large; the bank is as it was"));
        }
        EXPECT_EQ(file_bytes(patch_file), bank_file_bytes(3, remainder));
        EXPECT_THAT(directory_names(), ::testing::Not(::testing::Contains(::testing::HasSubstr(".tmp"))));
    }
}

TEST_F(FileSafety, AChangeRefusedForALinkLeavesTheBackupAsItWas) {
    struct Case {
        const char* file;
        const char* backup;
        std::function<void(const CollectionWriter&)> change;
    };
    const Case cases[] = {
        {patch_file, patch_backup_file, [](const CollectionWriter& writer) { write_patch(writer, RecordIndex(0), numbered_tone(9)); }},
        {patch_file, patch_backup_file, [](const CollectionWriter& writer) { delete_record(writer, RecordIndex(1)); }},
        {library_file, library_backup_file, [](const CollectionWriter& writer) { write_library(writer, 0, Library{}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        testing::TempDir fresh;
        put_file(c.file, bank_file_bytes(3));
        put_file(c.backup, bank_file_bytes(7));
        std::filesystem::create_hard_link(c.file, "other-name");
        try {
            c.change(testing::writer());
            ADD_FAILURE() << "a file with two names was changed";
        } catch (const FileError& failure) {
            EXPECT_THAT(failure.what(), HasSubstr("hard links"));
        }
        EXPECT_EQ(file_bytes(c.backup), bank_file_bytes(7)) << "the backup was replaced before the refusal";
        EXPECT_EQ(file_bytes(c.file), bank_file_bytes(3));
    }
}

TEST_F(FileSafety, TheNextChangeRemovesWhatAKilledCzlibLeftBehind) {
    pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string dead = std::to_string(gone), alive = std::to_string(::getppid());
    std::vector<std::string> left;  // of every file a change makes temporary names beside
    for (const char* own : {"CZPATCH.DAT", "CZPBAK.DAT", "CZPATCH.LIB", "CZPBAK.LIB", "CZPATCH.NAM", "CZMIDICH.DAT", "CZMODEL.DAT"})
        left.push_back("." + std::string(own) + "." + dead + "-3.tmp");
    const std::vector<std::string> kept = {"." + std::string(patch_file) + "." + alive + "-0.tmp",  // its process is there
                                           ".notes.txt." + dead + "-0.tmp",                          // not czlib's
                                           "." + std::string(patch_file) + "." + dead + "-x.tmp"};
    for (const std::string& name : left) put_file(name, Bytes(500, 1));
    for (const std::string& name : kept) put_file(name, Bytes(500, 1));
    write_channel(testing::writer(), Channel(2));
    for (const std::string& name : left) EXPECT_FALSE(std::filesystem::exists(name)) << name;
    for (const std::string& name : kept) EXPECT_TRUE(std::filesystem::exists(name)) << name;
}

// A leftover that is a second name of the bank, of a process that is still
// there, keeps blocking changes: the refusal names it and the way out.
TEST_F(FileSafety, ALeftoverThatBlocksAChangeIsNamedWithTheWayOut) {
    put_file(patch_file, bank_file_bytes(3));
    const std::string leftover = "." + std::string(patch_backup_file) + "." + std::to_string(::getpid()) + "-0.tmp";
    std::filesystem::create_hard_link(patch_file, leftover);
    try {
        write_patch(testing::writer(), RecordIndex(0), numbered_tone(9));
        ADD_FAILURE() << "a bank with two names was changed";
    } catch (const FileError& failure) {
        EXPECT_THAT(failure.what(), HasSubstr("CZPATCH.DAT: refused: it has 2 names (hard links)"));
        EXPECT_THAT(failure.what(), HasSubstr("its other name is " + leftover +
                                              ", left by a change that was cut short: remove that file and try again"));
    }
    EXPECT_EQ(file_bytes(patch_file), bank_file_bytes(3));
}

// --- files the user names ---------------------------------------------------------

// An export (or a backup of the instrument) killed while it writes leaves
// the target as it was and nothing beside it; a temporary file of the
// target that a killed czlib left, where the file system has no unnamed
// files, goes with the next write of that target.
TEST_F(FileSafety, AnExportKilledPartWayLeavesNothingBehind) {
    const Bytes old_target(10, 'o');
    put_file("out.syx", old_target);
    pid_t child = 0;
    ASSERT_TRUE(killed_while_writing([] { write_output("out.syx", Bytes(5000, 1)); }, &child)) << "the export was not killed part-way";
    EXPECT_EQ(directory_names(), std::vector<std::string>{"out.syx"});
    EXPECT_EQ(file_bytes("out.syx"), old_target);

    const std::string left = ".out.syx." + std::to_string(child) + "-0.tmp";
    const std::string other = ".notes.syx." + std::to_string(child) + "-0.tmp";  // of another target: not this write's to remove
    put_file(left, Bytes(3000, 1));
    put_file(other, Bytes(3000, 1));
    write_output("out.syx", Bytes(20, 2));
    EXPECT_EQ(directory_names(), (std::vector<std::string>{other, "out.syx"}));
    EXPECT_EQ(file_bytes("out.syx"), Bytes(20, 2));
}

// --- the order of a change's steps ------------------------------------------------

// Records every step of a change, the pid in temporary names shown as PID,
// and fails the steps `fails` names with its errno.
struct RecordedSteps : FileSteps {
    int before(FileStep step, const std::string& path) override {
        if (step == FileStep::lock) return on_lock ? on_lock() : 0;  // the writer's, not a step of its changes
        static constexpr const char* step_names[] = {"write", "flush", "link", "rename", "flush the directory"};
        std::string line = std::string(step_names[static_cast<int>(step)]) + " " + path;
        for (std::size_t at; (at = line.find("." + std::to_string(::getpid()) + "-")) != std::string::npos;)
            line.replace(at + 1, std::to_string(::getpid()).size(), "PID");
        if (steps.empty() || steps.back() != line) steps.push_back(line);  // a write in parts is one write
        return fails && fails(step, line) ? reason : 0;
    }
    std::vector<std::string> steps;
    std::function<bool(FileStep, const std::string&)> fails;
    std::function<int()> on_lock;
    int reason = EIO;
};

CollectionWriter writer_through(FileSteps& steps) {
    return CollectionWriter::take(".", "the test's files", [](const std::string&) { return false; }, steps);
}

// Whether a directory takes a new file is asked without leaving one there;
// the seam refuses it as a read-only directory would, for a test run as root.
TEST_F(FileSafety, WhetherADirectoryTakesANewFileIsAskedWithoutLeavingOne) {
    EXPECT_EQ(directory_write_refusal(patch_file), 0);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 0)
        << "nothing left behind";
    EXPECT_EQ(directory_write_refusal("missing/whole.syx"), ENOENT);
    RecordedSteps read_only;
    read_only.fails = [](FileStep step, const std::string&) { return step == FileStep::write; };
    read_only.reason = EACCES;
    EXPECT_EQ(directory_write_refusal(patch_file, read_only), EACCES);
    EXPECT_EQ(read_only.steps, std::vector<std::string>{"write CZPATCH.DAT"});
}

// The new bank is whole on the disk before the old backup goes, and the old
// bank becomes the backup before the new one takes its name.
TEST_F(FileSafety, AChangeWritesAndFlushesTheNewFileThenMakesTheBackupThenRenamesAndFlushesTheDirectory) {
    const std::vector<std::string> linked = {"write .CZPATCH.DAT.PID-0.tmp",
                                             "flush .CZPATCH.DAT.PID-0.tmp",
                                             "link CZPATCH.DAT .CZPBAK.DAT.PID-0.tmp",
                                             "rename .CZPBAK.DAT.PID-0.tmp CZPBAK.DAT",
                                             "rename .CZPATCH.DAT.PID-0.tmp CZPATCH.DAT",
                                             "flush the directory ."};
    const std::vector<std::string> copied = {"write .CZPATCH.DAT.PID-0.tmp",
                                             "flush .CZPATCH.DAT.PID-0.tmp",
                                             "link CZPATCH.DAT .CZPBAK.DAT.PID-0.tmp",
                                             "write .CZPBAK.DAT.PID-0.tmp",
                                             "flush .CZPBAK.DAT.PID-0.tmp",
                                             "rename .CZPBAK.DAT.PID-0.tmp CZPBAK.DAT",
                                             "rename .CZPATCH.DAT.PID-0.tmp CZPATCH.DAT",
                                             "flush the directory ."};
    const std::vector<std::string> without_backup = {"write .CZPATCH.NAM.PID-0.tmp", "flush .CZPATCH.NAM.PID-0.tmp",
                                                     "rename .CZPATCH.NAM.PID-0.tmp CZPATCH.NAM", "flush the directory ."};
    struct Case {
        const char* what;
        int link_refused;  // 0: the file system makes second names
        std::function<void(const CollectionWriter&)> change;
        std::vector<std::string> steps;
    };
    const Case cases[] = {
        {"a store, the backup a second name", 0, [](const CollectionWriter& w) { write_patch(w, RecordIndex(0), numbered_tone(9)); }, linked},
        // Where a file system makes no second names, the backup is a flushed copy.
        {"a store, no second names (EPERM)", EPERM, [](const CollectionWriter& w) { write_patch(w, RecordIndex(0), numbered_tone(9)); }, copied},
        {"a store, no second names (EXDEV)", EXDEV, [](const CollectionWriter& w) { write_patch(w, RecordIndex(0), numbered_tone(9)); }, copied},
        {"a deletion", 0, [](const CollectionWriter& w) { delete_record(w, RecordIndex(1)); }, linked},
        {"the names, which have no backup", 0, [](const CollectionWriter& w) { save_names(w, NameTable{}); }, without_backup},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempDir fresh;
        put_file(patch_file, bank_file_bytes(3));
        put_file(patch_backup_file, bank_file_bytes(7));
        put_file(names_file, Bytes(1024, 'n'));
        RecordedSteps recorded;
        recorded.reason = c.link_refused;
        recorded.fails = [](FileStep step, const std::string&) { return step == FileStep::link; };
        c.change(writer_through(recorded));
        EXPECT_EQ(recorded.steps, c.steps);
        if (c.steps != without_backup) {
            EXPECT_EQ(file_bytes(patch_backup_file), bank_file_bytes(3));
        }
        EXPECT_THAT(directory_names(), ::testing::Not(::testing::Contains(::testing::HasSubstr(".tmp"))));
    }
}

// A step that fails: before the rename every file is as it was and the text
// says so; after it, the text says what the bank and the backup hold.
TEST_F(FileSafety, AFailedStepLeavesTheFilesAsTheMessageSays) {
    struct Case {
        const char* step;  // the start of the step that fails
        const char* says;
        bool bank_changed;
        bool backup_replaced;
    };
    const Case cases[] = {
        {"write .CZPATCH.DAT", "CZPATCH.DAT: cannot write: Input/output error; the bank is as it was", false, false},
        {"flush .CZPATCH.DAT", "CZPATCH.DAT: cannot flush: Input/output error; the bank is as it was", false, false},
        {"link", "CZPBAK.DAT: cannot make: Input/output error; the bank is as it was", false, false},
        {"rename .CZPBAK.DAT", "CZPBAK.DAT: cannot replace: Input/output error; the bank is as it was", false, false},
        {"rename .CZPATCH.DAT",
         "CZPATCH.DAT: cannot replace: Input/output error; the bank is as it was, and CZPBAK.DAT now holds it as it is", false, true},
        {"flush the directory",
         "CZPATCH.DAT: cannot flush the directory of: Input/output error; CZPATCH.DAT holds the change, which may not be on "
         "the disk yet, and CZPBAK.DAT the bank as it was",
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        testing::TempDir fresh;
        put_file(patch_file, bank_file_bytes(3));
        put_file(patch_backup_file, bank_file_bytes(7));
        RecordedSteps recorded;
        recorded.fails = [&](FileStep, const std::string& line) { return line.starts_with(c.step); };
        try {
            write_patch(writer_through(recorded), RecordIndex(0), numbered_tone(9));
            ADD_FAILURE() << "no failure";
        } catch (const FileError& failure) {
            EXPECT_STREQ(failure.what(), c.says);
        }
        EXPECT_EQ(file_bytes(patch_file) == bank_file_bytes(3), !c.bank_changed);
        EXPECT_EQ(file_bytes(patch_backup_file), c.backup_replaced ? bank_file_bytes(3) : bank_file_bytes(7));
        EXPECT_THAT(directory_names(), ::testing::Not(::testing::Contains(::testing::HasSubstr(".tmp"))));
    }
}

// A czlib killed before any step of a change (SIGKILL, through the seam):
// the file is old or new; the old backup is kept whenever the file is old,
// but for the one kill between the backup's rename and the file's, which
// leaves the old file and the backup already made of it. Whatever the kill
// left, the next change removes.
TEST_F(FileSafety, AKillBeforeEachStepLeavesTheOldBackupWhileTheFileIsOld) {
    struct Case {
        const char* what;
        const char* file;
        const char* backup;
        int link_refused;
        std::function<void(const CollectionWriter&)> change;
        Bytes after;
        std::size_t steps;
    };
    Bytes stored = bank_file_bytes(3);
    const Tone nine = numbered_tone(9);
    std::copy(nine.begin(), nine.end(), stored.begin());
    Bytes library_after(128 * 2, 1);
    std::fill(library_after.begin() + 128, library_after.end(), 0);
    const Case cases[] = {
        {"a store", patch_file, patch_backup_file, 0, [](const CollectionWriter& w) { write_patch(w, RecordIndex(0), numbered_tone(9)); },
         stored, 6},
        {"a store without second names", patch_file, patch_backup_file, EPERM,
         [](const CollectionWriter& w) { write_patch(w, RecordIndex(0), numbered_tone(9)); }, stored, 8},
        {"a deletion", patch_file, patch_backup_file, 0, [](const CollectionWriter& w) { delete_record(w, RecordIndex(2)); },
         bank_file_bytes(2), 6},
        {"the libraries", library_file, library_backup_file, 0, [](const CollectionWriter& w) { write_library(w, 1, Library{}); },
         library_after, 6},
    };
    for (const Case& c : cases) {
        for (std::size_t kill_at = 0; kill_at <= c.steps; ++kill_at) {
            SCOPED_TRACE(std::string(c.what) + ", killed before step " + std::to_string(kill_at + 1));
            testing::TempDir fresh;
            const Bytes before = c.file == std::string(patch_file) ? bank_file_bytes(3) : Bytes(128, 1);
            put_file(c.file, before);
            put_file(c.backup, Bytes(77, 7));
            std::string last_step;
            pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                RecordedSteps recorded;
                recorded.reason = c.link_refused;
                recorded.fails = [&](FileStep step, const std::string&) {
                    if (recorded.steps.size() == kill_at + 1) ::raise(SIGKILL);
                    return step == FileStep::link;
                };
                try {
                    c.change(writer_through(recorded));
                } catch (...) {
                    ::_exit(1);
                }
                ::_exit(0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_EQ(WIFSIGNALED(status), kill_at < c.steps) << "status " << status;
            const Bytes file = file_bytes(c.file), backup = file_bytes(c.backup);
            EXPECT_TRUE(file == before || file == c.after);
            if (kill_at + 2 == c.steps) {
                // Killed between the renames: the old file, its backup already made.
                EXPECT_EQ(file, before);
                EXPECT_EQ(backup, before);
            } else if (kill_at + 2 < c.steps) {
                EXPECT_EQ(file, before);
                EXPECT_EQ(backup, Bytes(77, 7)) << "the backup was replaced while the file is old";
            } else {
                EXPECT_EQ(file, c.after);
                EXPECT_EQ(backup, before);
            }
            write_channel(testing::writer(), Channel(1));
            EXPECT_THAT(directory_names(), ::testing::Not(::testing::Contains(HasSubstr(".tmp")))) << "a leftover stayed";
        }
    }
}

// --- links and special files in place of czlib's own ---------------------------

TEST_F(FileSafety, ALinkInPlaceOfAnOwnFileIsRefusedAndWhatItPointsToIsUntouched) {
    struct Case {
        const char* file;
        std::function<void()> change;
    };
    const Case cases[] = {
        {patch_file, [] { write_patch(testing::writer(), RecordIndex(0), numbered_tone(1)); }},
        {patch_backup_file, [] { write_patch(testing::writer(), RecordIndex(0), numbered_tone(1)); }},
        {library_file, [] { write_library(testing::writer(), 0, Library{}); }},
        {library_backup_file, [] { write_library(testing::writer(), 0, Library{}); }},
        {names_file, [] { save_names(testing::writer(), NameTable{}); }},
        {channel_file, [] { write_channel(testing::writer(), Channel(3)); }},
        {lock_file, [] { lock_collection(patch_file, [](const std::string&) { return false; }); }},
    };
    const Bytes victim(300, 'v');
    for (bool hard : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.file) + (hard ? " as a hard link" : " as a symbolic link"));
            testing::TempDir fresh;
            put_file(patch_file, bank_file_bytes(2));
            put_file(library_file, Bytes(128, 1));
            std::filesystem::create_directory("elsewhere");
            put_file("elsewhere/victim", victim);
            std::filesystem::remove(c.file);
            if (hard)
                std::filesystem::create_hard_link("elsewhere/victim", c.file);
            else
                std::filesystem::create_symlink("elsewhere/victim", c.file);
            try {
                c.change();
                // Replaced by a rename, a hard-linked backup or channel file
                // leaves the other name's file as it was.
                EXPECT_TRUE(hard) << "a symbolic link was followed";
            } catch (const FileError& failure) {
                EXPECT_THAT(failure.what(), HasSubstr(std::string(c.file) + ": refused: it "));
                EXPECT_THAT(failure.what(), HasSubstr(hard ? "hard links" : "symbolic link"));
            }
            EXPECT_EQ(file_bytes("elsewhere/victim"), victim);
        }
    }
}

TEST_F(FileSafety, AFifoInPlaceOfAnOwnFileIsRefusedAtOnce) {
    ASSERT_EQ(::mkfifo(names_file, 0600), 0);
    ASSERT_EQ(::mkfifo(patch_file, 0600), 0);
    NameTable names{};
    // A blocking open would wait here for a writer that never comes.
    try {
        load_names(names);
        ADD_FAILURE() << "read a FIFO";
    } catch (const FileError& failure) {
        EXPECT_STREQ(failure.what(), "CZPATCH.NAM: refused: it is a FIFO; czlib keeps its data only in regular files");
    }
    EXPECT_THROW(save_names(testing::writer(), names), FileError);
    EXPECT_THROW(delete_record(testing::writer(), RecordIndex(0)), FileError);
    EXPECT_THROW((void)read_patch(RecordIndex(0)), FileError);
}

// --- the lock ------------------------------------------------------------------

TEST_F(FileSafety, TheLockSaysWhoHoldsItOnlyWhileItIsHeld) {
    {
        CollectionWriter writer = lock_collection(patch_file, [](const std::string&) { return false; });
        EXPECT_EQ(FileLock::note_of(lock_file), std::to_string(::getpid()) + " CZPATCH.DAT");
        // Another open of the lock file is another holder, even in this process.
        std::string told;
        EXPECT_THROW(lock_collection(library_file, [&](const std::string& message) { told = message; return false; }), FileError);
        EXPECT_EQ(told, "CZPATCH.DAT is being changed by another czlib (pid " + std::to_string(::getpid()) + ")");
    }
    EXPECT_EQ(FileLock::note_of(lock_file), "");
    EXPECT_NO_THROW(lock_collection(library_file, [](const std::string&) { return false; }));
}

// The lock file removed or replaced under a running change (at its first
// write): a second writer still finds the collection locked.
TEST_F(FileSafety, ALockRemovedOrReplacedUnderARunningChangeLetsNoSecondWriterIn) {
    struct Case {
        const char* what;
        std::function<void()> steal;
    };
    const Case cases[] = {
        {"removed", [] { std::filesystem::remove(lock_file); }},
        {"replaced", [] {
             put_file("new-lock", Bytes(64, ' '));
             std::filesystem::rename("new-lock", lock_file);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempDir fresh;
        put_file(patch_file, bank_file_bytes(3));
        std::optional<std::string> second;  // what the second writer got: "in", or its refusal
        RecordedSteps recorded;
        recorded.fails = [&](FileStep, const std::string&) {
            if (second) return false;
            c.steal();
            try {
                lock_collection(library_file, [](const std::string&) { return false; });
                second = "in";
            } catch (const FileError& refused) {
                second = refused.what();
            }
            return false;
        };
        write_patch(writer_through(recorded), RecordIndex(0), numbered_tone(9));
        ASSERT_TRUE(second);
        EXPECT_THAT(*second, HasSubstr("CZPATCH.LIB: not changed: another czlib"));
        EXPECT_NO_THROW(lock_collection(library_file, [](const std::string&) { return false; })) << "the lock stayed taken";
    }
}

// A lock file replaced between its open and its lock (as by a czlib of
// before, or by hand): the lock is taken again on the file the path names,
// whose note says who holds it.
TEST_F(FileSafety, ALockFileReplacedWhileItIsTakenIsTakenAgainWhereThePathPoints) {
    int locks = 0;
    RecordedSteps recorded;
    recorded.on_lock = [&] {
        if (++locks == 1) {
            put_file("new-lock", Bytes(64, ' '));
            std::filesystem::rename("new-lock", lock_file);
        }
        return 0;
    };
    {
        CollectionWriter writer = writer_through(recorded);
        EXPECT_EQ(locks, 2);
        EXPECT_EQ(FileLock::note_of(lock_file), std::to_string(::getpid()) + " the test's files");
    }
    EXPECT_EQ(FileLock::note_of(lock_file), "");
}

}  // namespace
}  // namespace czlib
