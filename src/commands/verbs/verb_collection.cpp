/*
 * Guards changes to the collection's files. One check turns away a target path that is a
 * collection file by name or by identity, another caps the record count, and the last takes the
 * writer a change goes through. That one hands CollectionWriter::take a callback which decides at
 * each call whether to go on waiting, until the deadline passes or a key arrives.
 */
#include "commands/verbs/verb_collection.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <optional>
#include <ostream>
#include <thread>

#include "commands/verbs/verb_text.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/key_source.h"
#include "core/shown_name.h"
#include "platform/files/files.h"
#include "store/channel_file.h"
#include "store/library.h"
#include "store/names_file.h"
#include "store/patch_bank.h"

namespace czlib::verbs {

namespace {

// How often a waiting verb looks whether the lock is free.
constexpr long long retry_ms = 100;

}  // namespace

void refuse_own_file(const std::string& path) {
    if (path == "-") return;
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is the
    // name. Upper-casing then makes the comparison blind to case.
    std::string name = path.substr(path.find_last_of('/') + 1);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    for (const CollectionFile& own : collection_files)
        if (name == own.name) throw UsageError("'" + shown_name(path) + "' is one of czlib's own files; choose another name");
    // A target with no identity cannot be another name for an own file, so only the name check
    // applies to it.
    std::optional<FileIdentity> target = identity_of(path);
    if (!target) return;
    for (const CollectionFile& own : collection_files)
        if (identity_of(own.name) == target)
            throw UsageError("'" + shown_name(path) + "' is " + own.name + " under another name (a link); choose another file");
}

void check_room_for(std::uint64_t records) {
    if (records > static_cast<std::uint64_t>(most_records_offered))
        throw Error(std::string(patch_file) + " would grow to " + std::to_string(records) +
                    " records, past 32767, the last record number a library can hold; nothing was changed");
}

CollectionWriter lock_for_verb(VerbSurroundings& surroundings, const char* verb, const std::string& file, KeySource* keys) {
    using namespace std::chrono;
    // Fixed once, before the first try, so that repeated tries share one time limit.
    const auto deadline = Clock::now() + surroundings.lock_wait();
    bool told = false;
    return CollectionWriter::take(".", file, [&](const std::string& message) {
        auto left = duration_cast<milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        if (!told) {
            surroundings.err() << wrapped("czlib " + std::string(verb) + ": " + message + "; waiting up to " +
                                          std::to_string(ceil<seconds>(surroundings.lock_wait()).count()) + " s")
                               << std::flush;
            told = true;
        }
        // Never sleeps past the deadline: with 250 ms left the waits are about 100, 100 and 50 ms.
        const int wait_ms = static_cast<int>(std::min<long long>(left.count(), retry_ms));
        if (!keys) {
            std::this_thread::sleep_for(milliseconds(wait_ms));
            return true;
        }
        keys->wait_for_key_or({}, wait_ms);
        if (!keys->key_waiting()) return true;
        (void)keys->read_key();  // a signal throws Interrupted from here
        // Returning false ends the wait early, just as a passed deadline does.
        return false;
    }, surroundings.file_steps());
}

}  // namespace czlib::verbs
