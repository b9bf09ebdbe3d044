/*
 * Takes the lock of the collection in the current directory for a change to one file, trying again
 * for as long as the caller's wait agrees and throwing FileError once it gives up.
 */
#include "store/collection_lock.h"

#include <unistd.h>

#include "core/errors.h"

namespace czlib {

namespace {

// The lock file holds "PID FILE" of its holder.
std::string holder_text(const std::string& note) {
    std::size_t space = note.find(' ');
    if (note.empty() || space == std::string::npos) return "another czlib";
    return "another czlib (pid " + note.substr(0, space) + ")";
}

// The caller's own file stands in when the note names none.
std::string changed_file(const std::string& note, const std::string& fallback) {
    std::size_t space = note.find(' ');
    std::string file = space == std::string::npos ? "" : note.substr(space + 1);
    return file.empty() ? fallback : file;
}

}  // namespace

CollectionLock lock_collection(const std::string& file, const LockWait& wait) {
    const std::string note = std::to_string(::getpid()) + " " + file;
    for (;;) {
        if (std::optional<FileLock> lock = FileLock::try_take(lock_file, note)) return std::move(*lock);
        // Read afresh after each failed try, as the lock may have passed to another holder
        // meanwhile.
        std::string holder = FileLock::note_of(lock_file);
        if (!wait(changed_file(holder, file) + " is being changed by " + holder_text(holder)))
            throw FileError(file, "not changed: " + holder_text(holder) + " is still changing " + changed_file(holder, file) +
                                      "; try again once it is done");
    }
}

}  // namespace czlib
