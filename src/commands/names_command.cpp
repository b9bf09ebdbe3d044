#include "commands/names_command.h"

#include "core/console.h"
#include "link/name_scan.h"
#include "link/transfer.h"
#include "store/names_file.h"

namespace czlib {

void scan_and_save_names(Machine& machine, std::int16_t channel, NameTable& names) {
    try {
        scan_cz_names(machine, channel, names);
    } catch (const TransferCut&) {
        // The names that arrived whole are kept, the old ones stand for the rest.
        save_names(names);
        throw;
    }
    save_names(names);
}

void update_names_command(Machine& machine, std::int16_t channel, NameTable& names) {
    machine.console.print("\nLoading data from CZ");
    scan_and_save_names(machine, channel, names);
}

}  // namespace czlib
