#pragma once
// store/ reports every failure that ends a read or a change as a FileError (the file, then why); what may simply be absent is a std::optional.
//
// A collection is one directory of czlib's files: the patch bank, the
// libraries, the names file and the channel file, each with its fixed name,
// and the lock file CZLIB.LCK. Every change of those files is made through the
// collection's one CollectionWriter, which exists only while this process
// holds the collection's lock: a write function takes the writer, so a change
// without the lock does not compile. The lock is the system's (flock): a czlib
// that ends however it ends lets go of it.

#include <functional>
#include <string>
#include <string_view>

#include "platform/files/files.h"

namespace czlib {

inline constexpr char lock_file[] = "CZLIB.LCK";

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

    CollectionWriter(CollectionWriter&&) noexcept = default;
    CollectionWriter& operator=(CollectionWriter&&) = delete;
    CollectionWriter(const CollectionWriter&) = delete;

    const std::string& directory() const { return directory_; }
    // Where the collection's `file` is: its bare name in the current directory.
    std::string path(std::string_view file) const;

private:
    CollectionWriter(std::string directory, FileLock lock) : directory_(std::move(directory)), lock_(std::move(lock)) {}
    std::string directory_;
    FileLock lock_;
};

// The writer of the collection in the current directory (see take).
CollectionWriter lock_collection(const std::string& file, const LockWait& wait);

}  // namespace czlib
