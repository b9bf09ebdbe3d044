#include "store/collection.h"

#include <unistd.h>

#include "core/errors.h"
#include "store/channel_file.h"
#include "store/library.h"
#include "store/model_file.h"
#include "store/names_file.h"
#include "store/patch_bank.h"

namespace czlib {

namespace {

// The lock file holds "PID FILE" of its holder.
std::string holder_text(const std::string& note) {
    std::size_t space = note.find(' ');
    if (note.empty() || space == std::string::npos) return "another czlib";
    return "another czlib (pid " + note.substr(0, space) + ")";
}

std::string changed_file(const std::string& note, const std::string& fallback) {
    std::size_t space = note.find(' ');
    std::string file = space == std::string::npos ? "" : note.substr(space + 1);
    return file.empty() ? fallback : file;
}

}  // namespace

CollectionWriter CollectionWriter::take(const std::string& directory, const std::string& file, const LockWait& wait) {
    const std::string note = std::to_string(::getpid()) + " " + file;
    const std::string lock_path = directory == "." ? std::string(lock_file) : directory + "/" + lock_file;
    for (;;) {
        if (std::optional<FileLock> lock = FileLock::try_take(lock_path, note)) {
            // Under the lock no other czlib is changing a file: a temporary
            // one of a process that is gone was left by a kill.
            static constexpr std::string_view changed_files[] = {patch_file,          patch_backup_file, library_file,
                                                                 library_backup_file, names_file,        channel_file,
                                                                 model_file};
            remove_leftovers(directory, changed_files);
            return CollectionWriter(directory, std::move(*lock));
        }
        std::string holder = FileLock::note_of(lock_path);
        if (!wait(changed_file(holder, file) + " is being changed by " + holder_text(holder)))
            throw FileError(file, "not changed: " + holder_text(holder) + " is still changing " + changed_file(holder, file) +
                                      "; try again once it is done");
    }
}

std::string CollectionWriter::path(std::string_view file) const {
    return directory_ == "." ? std::string(file) : directory_ + "/" + std::string(file);
}

CollectionWriter lock_collection(const std::string& file, const LockWait& wait) { return CollectionWriter::take(".", file, wait); }

}  // namespace czlib
