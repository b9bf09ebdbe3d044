#pragma once
// The collection's writer for a test that prepares or changes the files of
// the current directory itself; it gives up at once when another holds the lock.

#include <string>

#include "store/collection.h"

namespace czlib::testing {

inline CollectionWriter writer() {
    return lock_collection("the test's files", [](const std::string&) { return false; });
}

}  // namespace czlib::testing
