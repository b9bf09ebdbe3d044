/*
 * Refreshes the name table from the instrument and stores it in CZPATCH.NAM. The menu command
 * first checks that the directory can be written, then scan_and_save_names scans into a working
 * copy, stores it under the lock and only then replaces the caller's table. A model that sends no
 * names gets a callback that names each downloaded tone and notes where the name came from, which
 * the screen then shows. A separate wrapper serves sends, whose names are saved after the
 * instrument has already changed.
 */
#include "commands/names_command.h"

#include <algorithm>
#include <string>

#include "commands/change_lock.h"
#include "commands/pickers.h"
#include "core/console.h"
#include "core/errors.h"
#include "link/name_scan.h"
#include "link/transfer.h"
#include "store/names_file.h"
#include "store/patch_bank.h"
#include "ui/console_routines.h"

namespace czlib {

namespace {

// Stores the first `refreshed` entries of `scanned` into CZPATCH.NAM as it
// is now, under the lock, so that the other entries keep what the file holds.
void store_refreshed(Console& console, const NameTable& scanned, int refreshed) {
    // The lock comes before load_names and is held until the save. Loading first would let another
    // czlib's change slip in between, and this save would then undo it.
    CollectionWriter writer = lock_for_change(console, names_file);
    NameTable stored = scanned;
    // A full scan replaces every entry, so the file needs no reading. A smaller count, from a cut
    // transfer or a model with fewer memories, needs the file's entries for the rest.
    if (refreshed < memory_locations) load_names(stored);
    std::copy_n(scanned.begin(), static_cast<std::size_t>(refreshed) * name_length, stored.begin());
    save_names(writer, stored);
}

// What each mark on the names screen says, in one row.
constexpr char origin_legend[] = "kept: the name CZPATCH.NAM held; bank: a record of the same bytes; made: no name";

const char* origin_mark(DownloadedName::From from) {
    switch (from) {
    // The name czlib last sent there, or one an earlier scan gave.
    case DownloadedName::From::name_table: return "kept";
    case DownloadedName::From::bank: return "bank";
    case DownloadedName::From::location: break;
    }
    return "made";
}

// The names screen with, after each name, where it came from; the legend below.
void show_origins(Console& console, const NameTable& names, const cz::ModelInfo& model, const std::vector<DownloadedName>& origins) {
    show_cz_names(console, names, model);
    console.clear_rows(1, 1);
    console.move_to(1, 1);
    console.print("The names of the " + std::string(model.name) + "'s tones and where each came from:");
    for (std::size_t entry = 0; entry < origins.size(); ++entry) {
        // Cells run down 22 rows, then on to the next column of cells. Entry 25 gives column 1 +
        // 26 + 22 = 49 and row 2 + 3 = 5.
        const int i = static_cast<int>(entry);
        // After the cell's label and name, within the cell's 26 columns.
        console.move_to(1 + 26 * (i / 22) + 22, 2 + i % 22);
        console.print(origin_mark(origins[entry].from));
    }
    show_notice(console, origin_legend);
}

}  // namespace

void scan_and_save_names(Machine& machine, std::int16_t channel, NameTable& names, std::vector<DownloadedName>* origins) {
    const cz::ModelInfo& model = machine.model();
    NameTable scanned = names;
    int refreshed = 0;
    // Stays empty for a model that sends its own names.
    ToneNamer name_of;
    std::vector<Tone> bank;
    if (!model.names) {
        // Read once before the scan, since the callback needs the whole bank for each tone.
        bank = read_all_records();
        name_of = [&](std::uint8_t location, const Tone& tone) {
            const DownloadedName given = downloaded_name(model, location, tone, scanned, bank);
            // The callback holds `scanned` by reference, so it sees the table as the scan has left
            // it so far.
            if (origins) origins->push_back(given);
            return given.name;
        };
    }
    try {
        scan_cz_names(machine, channel, scanned, &refreshed, name_of);
    } catch (const TransferCut& cut) {
        // With nothing refreshed, neither the file nor the caller's table is touched.
        if (refreshed > 0) {
            store_refreshed(machine.console, scanned, refreshed);
            std::copy_n(scanned.begin(), static_cast<std::size_t>(refreshed) * name_length, names.begin());
        }
        TransferCut told = cut;
        // Set after the store, so the count tells of names already in the file. If the store
        // itself throws, that error leaves here in place of the cut.
        told.names_stored = refreshed;
        throw told;
    }
    store_refreshed(machine.console, scanned, refreshed);
    // Reached only when the save succeeded; a failed save leaves the caller's table as it was.
    names = scanned;
}

std::string update_names_command(Machine& machine, std::int16_t channel, NameTable& names) {
    const cz::ModelInfo& model = machine.model();
    refuse_unwritable_directory(names_file, "nothing was read");
    machine.console.print("\nLoading data from CZ");
    std::vector<DownloadedName> origins;
    scan_and_save_names(machine, channel, names, &origins);
    const std::string count = std::to_string(std::min(model.memories.count, memory_locations));
    if (model.names) return "The names of the " + count + " memories were read and stored in " + std::string(names_file) + ".";
    show_origins(machine.console, names, model, origins);
    return "The " + count + " memories of the " + std::string(model.name) + " were read and named; " + names_file +
           " holds the names.";
}

void name_after_send(const std::string& sent, const std::function<void()>& save, const std::string& what, const std::string& kept) {
    try {
        save();
    } catch (const Error& failure) {
        // The full stop is added only when `kept` follows, because the failure's own text
        // otherwise ends the message.
        throw Error(sent + "; " + names_file + " does not name " + what + ": " + failure.what() + (kept.empty() ? "" : "." + kept));
    }
}

}  // namespace czlib
