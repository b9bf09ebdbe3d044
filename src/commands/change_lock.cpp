/*
 * Waits for the collection lock on the console until it is free or a key gives up, and refuses a
 * directory that cannot be written before work begins.
 */
#include "commands/change_lock.h"

#include <filesystem>

#include "core/console.h"
#include "core/errors.h"
#include "core/shown_name.h"
#include "ui/console_routines.h"

namespace czlib {

namespace {
// How often a waiting change looks whether the lock is free; a key is seen at once.
constexpr int retry_ms = 100;
}  // namespace

CollectionWriter lock_for_change(Console& console, const std::string& file) {
    std::string shown;
    return lock_collection(file, [&](const std::string& message) {
        // The message is drawn again only when its text changes, not at each retry.
        if (message != shown) {
            show_message(console, message + "; waiting, press a key to give up");
            shown = message;
        }
        console.wait_for_key_or({}, retry_ms);
        // True asks for another try. A pressed key is read before false gives up, so that it does
        // not answer a later prompt.
        if (!console.key_waiting()) return true;
        (void)console.read_key();
        return false;
    });
}

void refuse_unwritable_directory(const std::string& path, std::string_view undone, FileSteps& steps) {
    const int refused = directory_write_refusal(path, steps);
    if (refused == 0) return;
    // A bare name such as CZPATCH.DAT has an empty parent path, hence the words for the current
    // directory.
    const std::string directory = std::filesystem::path(path).parent_path().string();
    throw Error("this directory cannot be written: " + (directory.empty() ? std::string("the current directory") : shown_name(directory)) +
                " (" + system_reason(refused) + "); " + std::string(undone));
}

}  // namespace czlib
