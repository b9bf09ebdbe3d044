#pragma once
// The collection lock as the menu's choices take it before a change.

#include <string>

#include "store/collection.h"

namespace czlib {

class Console;

// Takes the lock for a change to `file`. While another czlib holds it the
// prompt area says so and a key gives up (FileError: nothing was changed).
CollectionWriter lock_for_change(Console& console, const std::string& file);

}  // namespace czlib
