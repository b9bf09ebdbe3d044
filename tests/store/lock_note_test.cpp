// What the lock file holds came from outside: its bytes never act on the terminal.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/errors.h"
#include "store/collection.h"
#include "support/temp_dir.h"

namespace czlib {
namespace {

TEST(LockNote, IsShownWithItsControlBytesEscaped) {
    testing::TempDir directory;
    std::optional<FileLock> other = FileLock::try_take(lock_file, "4\x1b[2J 7\aCZ\nPATCH");
    ASSERT_TRUE(other);
    std::string told;
    try {
        lock_collection(library_file, [&](const std::string& message) { told = message; return false; });
        ADD_FAILURE() << "took a lock another holds";
    } catch (const FileError& failure) {
        EXPECT_EQ(std::string(failure.what()),
                  "CZPATCH.LIB: not changed: another czlib (pid 4\\033[2J) is still changing 7\\aCZ\\nPATCH; try again once it is done");
    }
    EXPECT_EQ(told, "7\\aCZ\\nPATCH is being changed by another czlib (pid 4\\033[2J)");
}

}  // namespace
}  // namespace czlib
