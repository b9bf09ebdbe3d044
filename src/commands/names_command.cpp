#include "commands/names_command.h"

#include <algorithm>
#include <string>

#include "commands/change_lock.h"
#include "core/console.h"
#include "link/name_scan.h"
#include "link/transfer.h"
#include "store/names_file.h"

namespace czlib {

namespace {

std::string refreshed_text(int refreshed) {
    if (refreshed == 0) return "no name was read; the names and " + std::string(names_file) + " are as they were";
    return std::string("the ") + (refreshed == 1 ? "name of memory 1 was" : "names of memories 1-" + std::to_string(refreshed) + " were") +
           " read and stored in " + names_file + "; the others are as they were";
}

// Stores the first `refreshed` entries of `scanned` into CZPATCH.NAM as it
// is now, under the lock, so that the other entries keep what the file holds.
void store_refreshed(Console& console, const NameTable& scanned, int refreshed) {
    CollectionWriter writer = lock_for_change(console, names_file);
    NameTable stored = scanned;
    if (refreshed < memory_locations) load_names(stored);
    std::copy_n(scanned.begin(), static_cast<std::size_t>(refreshed) * name_length, stored.begin());
    save_names(writer, stored);
}

}  // namespace

void scan_and_save_names(Machine& machine, std::int16_t channel, NameTable& names) {
    NameTable scanned = names;
    int refreshed = 0;
    try {
        scan_cz_names(machine, channel, scanned, &refreshed);
    } catch (const TransferCut& cut) {
        if (refreshed > 0) {
            store_refreshed(machine.console, scanned, refreshed);
            std::copy_n(scanned.begin(), static_cast<std::size_t>(refreshed) * name_length, names.begin());
        }
        TransferCut told = cut;
        told.afterword = " at memory " + std::to_string(refreshed + 1) + "; " + refreshed_text(refreshed) + ".";
        throw told;
    }
    store_refreshed(machine.console, scanned, refreshed);
    names = scanned;
}

std::string update_names_command(Machine& machine, std::int16_t channel, NameTable& names) {
    machine.console.print("\nLoading data from CZ");
    scan_and_save_names(machine, channel, names);
    return "The names of the 64 memories were read and stored in " + std::string(names_file) + ".";
}

}  // namespace czlib
