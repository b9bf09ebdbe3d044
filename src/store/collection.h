#pragma once
// store/ reports every failure that ends a read or a change as a FileError (the file, then why); what may simply be absent is a std::optional.
//
// A collection is one directory of czlib's files, each with its fixed name:
// collection_files below. Every change of them is made through the
// collection's one CollectionWriter, which exists only while this process
// holds the collection's lock: a write function takes the writer, so a change
// without the lock does not compile. The lock is the system's (flock, on the
// directory and on CZLIB.LCK): a czlib that ends however it ends lets go of
// it, and a lock file removed or replaced by hand lets no second czlib in.

#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/files/files.h"

namespace czlib {

// --- the files of a collection -------------------------------------------------

inline constexpr char patch_file[] = "CZPATCH.DAT";
inline constexpr char patch_backup_file[] = "CZPBAK.DAT";
inline constexpr char library_file[] = "CZPATCH.LIB";
inline constexpr char library_backup_file[] = "CZPBAK.LIB";
inline constexpr char names_file[] = "CZPATCH.NAM";
inline constexpr char channel_file[] = "CZMIDICH.DAT";
inline constexpr char model_file[] = "CZMODEL.DAT";
inline constexpr char lock_file[] = "CZLIB.LCK";

// One file of a collection. Each is changed as one step, through a
// temporary file ".NAME.PID-N.tmp" beside it (platform/files/files.h), but
// the lock, which is written in place; a file with a backup has it made in
// the same step.
struct CollectionFile {
    const char* name;
    const char* holds;   // what it holds, as the messages name it
    const char* backup;  // the file that holds it as it was before its last change; nullptr: none
    bool temporaries;    // whether a change makes ".NAME.PID-N.tmp" files beside it
};

namespace own {
inline constexpr CollectionFile bank{patch_file, "the bank", patch_backup_file, true};
inline constexpr CollectionFile bank_backup{patch_backup_file, "the bank as it was before its last change", nullptr, true};
inline constexpr CollectionFile libraries{library_file, "the library file", library_backup_file, true};
inline constexpr CollectionFile library_backup{library_backup_file, "the library file as it was before its last change", nullptr,
                                               true};
inline constexpr CollectionFile names{names_file, "the name table", nullptr, true};
inline constexpr CollectionFile channel{channel_file, "the channel", nullptr, true};
inline constexpr CollectionFile model{model_file, "the model", nullptr, true};
inline constexpr CollectionFile lock{lock_file, "the lock and the process id of its holder", nullptr, false};
}  // namespace own

// Every file of a collection: what the clean-up after a killed czlib looks
// for and what no file the user names may be.
inline constexpr std::array<CollectionFile, 8> collection_files{own::bank,  own::bank_backup, own::libraries, own::library_backup,
                                                                own::names, own::channel,     own::model,     own::lock};

// Called while another czlib holds the lock, with the message that says so
// ("CZPATCH.DAT is being changed by another czlib (pid N)"). It waits a
// while (blocking, never spinning), then returns true to try again or false
// to give up.
using LockWait = std::function<bool(const std::string& message)>;

class CollectionWriter {
public:
    // Takes the lock of the collection in `directory` for a change to `file`.
    // While another czlib holds it, `wait` decides; when it gives up this
    // throws FileError saying that `file` was not changed and who holds it.
    static CollectionWriter take(const std::string& directory, const std::string& file, const LockWait& wait);
    // The same, with every step of its changes, and each lock of the lock file, passing through `steps`.
    static CollectionWriter take(const std::string& directory, const std::string& file, const LockWait& wait, FileSteps& steps);

    CollectionWriter(CollectionWriter&&) noexcept = default;
    CollectionWriter& operator=(CollectionWriter&&) = delete;
    CollectionWriter(const CollectionWriter&) = delete;

    const std::string& directory() const { return directory_; }
    // Where the collection's `file` is: its bare name in the current directory.
    std::string path(std::string_view file) const;

    // That a change of this run made the backup of a file: a later change in
    // the same run may keep that backup (listen's one backup before its
    // first tone). Only a change makes one.
    class BackupMade {
        friend CollectionWriter;
        explicit BackupMade(const CollectionFile& file) : file_(&file) {}
        const CollectionFile* file_;
    };

    // Changes `file` by `edit` as one step, in which its backup (when it has
    // one) becomes the file as it was (platform/files/files.h: edit_file).
    // A failure names the file and says what state the files are in.
    BackupMade change(const CollectionFile& file, const FileEdit& edit) const;
    // Changes the file whose backup `made` says was made, keeping that backup.
    void change_keeping(const BackupMade& made, const FileEdit& edit) const;
    // Replaces `file`, which has no backup, with `bytes` as one step.
    void replace(const CollectionFile& file, std::span<const std::uint8_t> bytes) const;

private:
    CollectionWriter(std::string directory, FileLock lock, FileSteps& steps)
        : directory_(std::move(directory)), lock_(std::move(lock)), steps_(&steps) {}
    void edit(const CollectionFile& file, const FileEdit& edit, bool backed_up) const;
    std::string directory_;
    FileLock lock_;
    FileSteps* steps_;
};

// The writer of the collection in the current directory (see take).
CollectionWriter lock_collection(const std::string& file, const LockWait& wait);

}  // namespace czlib
