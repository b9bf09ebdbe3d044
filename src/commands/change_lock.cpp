#include "commands/change_lock.h"

#include "core/console.h"
#include "ui/console_routines.h"

namespace czlib {

namespace {
// How often a waiting change looks whether the lock is free; a key is seen at once.
constexpr int retry_ms = 100;
}  // namespace

CollectionWriter lock_for_change(Console& console, const std::string& file) {
    std::string shown;
    return lock_collection(file, [&](const std::string& message) {
        if (message != shown) {
            show_message(console, message + "; waiting, press a key to give up");
            shown = message;
        }
        console.wait_for_key_or({}, retry_ms);
        if (!console.key_waiting()) return true;
        (void)console.read_key();
        return false;
    });
}

}  // namespace czlib
