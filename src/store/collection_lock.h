#pragma once
// One writer at a time: every change to czlib's files, from the menu or a
// verb, holds an advisory lock on the lock file CZLIB.LCK beside them, from
// reading what it will change to the end of its write. The lock is the
// system's (flock): a czlib that ends however it ends lets go of it.

#include <functional>
#include <string>

#include "platform/files/files.h"

namespace czlib {

inline constexpr char lock_file[] = "CZLIB.LCK";

using CollectionLock = FileLock;

// Called while another czlib holds the lock, with the message that says so
// ("CZPATCH.DAT is being changed by another czlib (pid N)"). It waits a
// while (blocking, never spinning), then returns true to try again or false
// to give up.
using LockWait = std::function<bool(const std::string& message)>;

// Takes the lock for a change to `file`. While another czlib holds it, `wait`
// decides; when it gives up this throws FileError saying that `file` was not
// changed and who holds it.
CollectionLock lock_collection(const std::string& file, const LockWait& wait);

}  // namespace czlib
