/*
 * Takes a collection's lock and makes each change to its files under it. take tries for the lock
 * until it gets it or the caller's wait gives up, clears out leftover temporary files and returns
 * the writer that holds the lock. Changes then go through edit or replace, which turn a failure
 * into a message that also says what state the files are in. A change that made a backup returns a
 * BackupMade, which change_keeping needs to leave that backup alone.
 */
#include "store/collection.h"

#include <unistd.h>

#include <vector>

#include "core/errors.h"
#include "core/shown_name.h"

namespace czlib {

namespace {

// The lock file holds "PID FILE" of its holder.
std::string holder_text(const std::string& note) {
    std::size_t space = note.find(' ');
    if (note.empty() || space == std::string::npos) return "another czlib";
    return "another czlib (pid " + shown_name(note.substr(0, space)) + ")";
}

// The note "1234 CZPATCH.DAT" gives CZPATCH.DAT; a note with no space, or with nothing after it,
// gives the fallback, the file the caller itself wants to change.
std::string changed_file(const std::string& note, const std::string& fallback) {
    std::size_t space = note.find(' ');
    std::string file = space == std::string::npos ? "" : note.substr(space + 1);
    return file.empty() ? fallback : shown_name(file);
}

// Rethrows the failure of a change of `file` saying after its reason what
// it leaves: for a file with a backup that both are as they were, or how far
// the change got.
[[noreturn]] void throw_with_state(const CollectionFile& file, bool backup_made, const FileError& failure) {
    const std::string as_it_was = "; " + std::string(file.holds) + " is as it was";
    const auto* incomplete = dynamic_cast<const ChangeIncomplete*>(&failure);
    // A failure that is no ChangeIncomplete is reported as having changed nothing; a file without
    // a backup gets the bare reason.
    if (!incomplete) throw FileError(failure.file, failure.reason + (file.backup ? as_it_was : std::string()));
    std::string state;
    if (incomplete->reached == ChangeIncomplete::Reached::backup) {
        state = as_it_was + ", and " + file.backup + " now holds it as it is";
    } else {
        state = "; " + std::string(file.name) + " holds the change, which may not be on the disk yet";
        // Left out when an earlier backup was kept, since that one holds the file from before an
        // earlier change, not this one.
        if (backup_made) state += std::string(", and ") + file.backup + " " + file.holds + " as it was";
    }
    throw ChangeIncomplete(FileError(failure.file, failure.reason + state), incomplete->reached);
}

}  // namespace

CollectionWriter CollectionWriter::take(const std::string& directory, const std::string& file, const LockWait& wait) {
    return take(directory, file, wait, plain_file_steps());
}

CollectionWriter CollectionWriter::take(const std::string& directory, const std::string& file, const LockWait& wait,
                                        FileSteps& steps) {
    const std::string note = std::to_string(::getpid()) + " " + file;
    const std::string lock_path = directory == "." ? std::string(lock_file) : directory + "/" + lock_file;
    for (;;) {
        if (std::optional<FileLock> lock = FileLock::try_take(lock_path, note, steps)) {
            // Under the lock no other czlib is changing a file: a temporary
            // one of a process that is gone was left by a kill.
            std::vector<std::string_view> changed_files;
            for (const CollectionFile& own : collection_files)
                if (own.temporaries) changed_files.emplace_back(own.name);
            remove_leftovers(directory, changed_files);
            return CollectionWriter(directory, std::move(*lock), steps);
        }
        std::string holder = FileLock::note_of(lock_path);
        // wait is called without the lock and between every two tries, so it has to block for a
        // while or this loop spins.
        if (!wait(changed_file(holder, file) + " is being changed by " + holder_text(holder)))
            throw FileError(file, "not changed: " + holder_text(holder) + " is still changing " + changed_file(holder, file) +
                                      "; try again once it is done");
    }
}

std::string CollectionWriter::path(std::string_view file) const {
    return directory_ == "." ? std::string(file) : directory_ + "/" + std::string(file);
}

void CollectionWriter::edit(const CollectionFile& file, const FileEdit& edit, bool backed_up) const {
    const bool backup_made = file.backup && !backed_up;
    try {
        edit_file(path(file.name), edit, backup_made ? std::optional(path(file.backup)) : std::nullopt, *steps_);
    } catch (const FileError& failure) {
        throw_with_state(file, backup_made, failure);
    }
}

CollectionWriter::BackupMade CollectionWriter::change(const CollectionFile& file, const FileEdit& edit) const {
    this->edit(file, edit, false);
    // Reached only when edit did not throw, so a failed change yields no BackupMade. It keeps a
    // pointer to file, which must outlive it.
    return BackupMade(file);
}

// The file comes from made, so the backup of one file cannot vouch for another.
void CollectionWriter::change_keeping(const BackupMade& made, const FileEdit& edit) const { this->edit(*made.file_, edit, true); }

void CollectionWriter::replace(const CollectionFile& file, std::span<const std::uint8_t> bytes) const {
    try {
        replace_file(path(file.name), bytes, *steps_);
    } catch (const FileError& failure) {
        throw_with_state(file, false, failure);
    }
}

CollectionWriter lock_collection(const std::string& file, const LockWait& wait) { return CollectionWriter::take(".", file, wait); }

}  // namespace czlib
