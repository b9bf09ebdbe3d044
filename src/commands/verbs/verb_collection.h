#pragma once
// How a verb changes the collection: under its lock, never over one of its
// own files, within the record numbers a library can hold.

#include <cstdint>
#include <string>
#include <vector>

#include "commands/verbs/verbs.h"
#include "core/numbering.h"
#include "core/tone.h"
#include "store/collection.h"

namespace czlib {
class KeySource;
}

namespace czlib::verbs {

// Throws UsageError when `path` is one of czlib's own files, by its name or
// through a symbolic or hard link: a file the user names never replaces one.
void refuse_own_file(const std::string& path);

// Throws unless CZPATCH.DAT may grow to `records` records: the record numbers
// of libraries and dialogues stop at 32767.
void check_room_for(std::uint64_t records);

// Takes the collection lock for a change to `file` by verb `verb`. While
// another czlib holds it, says so once on err and waits up to
// surroundings.lock_wait(); then FileError: nothing was changed. With `keys`
// (a connected keyboard, which holds the signals) a key or a signal also ends
// the wait.
CollectionWriter lock_for_verb(VerbSurroundings& surroundings, const char* verb, const std::string& file,
                             KeySource* keys = nullptr);

}  // namespace czlib::verbs
