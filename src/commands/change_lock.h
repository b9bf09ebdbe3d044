#pragma once
// The collection lock as the menu's choices take it before a change.

#include <string>
#include <string_view>

#include "platform/files/files.h"
#include "store/collection.h"

namespace czlib {

class Console;

// Takes the lock for a change to `file`. While another czlib holds it the
// prompt area says so and a key gives up (FileError: nothing was changed).
CollectionWriter lock_for_change(Console& console, const std::string& file);

// Refuses at once, before any transfer, a run whose file `path` could not be
// made where it goes (the collection's files: CZPATCH.DAT in the current
// directory): "this directory cannot be written: the current directory
// (Permission denied); nothing was sent", `undone` the end. Throws Error.
void refuse_unwritable_directory(const std::string& path = patch_file, std::string_view undone = "nothing was sent",
                                 FileSteps& steps = plain_file_steps());

}  // namespace czlib
