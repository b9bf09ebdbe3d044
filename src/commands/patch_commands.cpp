#include "commands/patch_commands.h"

#include "commands/pickers.h"
#include "core/console.h"
#include "link/transfer.h"
#include "store/patch_bank.h"
#include "ui/console_routines.h"

namespace czlib {

void get_patch_command(Machine& machine, std::int16_t channel, NameTable& names) {
    Console& console = machine.console;
    show_cz_names(console, names);
    clear_prompt(console);
    console.print("What CZ patch do you want to store to disk (1-64) or (0) to quit : ");
    std::int16_t location = read_number(console, 0, memory_locations);
    if (location == 0) return;
    Tone tone{};
    // A download cut short throws before anything is chosen or stored.
    cz_request_tone(machine, channel, static_cast<std::int16_t>(location - 1), tone);
    std::int16_t record = choose_disk_patch(console, true);
    if (record == 0) return;
    backup_patches();
    write_patch(record - 1, tone);
}

void send_patch_command(Machine& machine, std::int16_t channel, NameTable& names) {
    Console& console = machine.console;
    std::int16_t record = choose_disk_patch(console, false);
    if (record == 0) return;
    Tone tone = read_chosen_record(record);
    clear_prompt(console);
    console.print("What CZ memory location do you want to send to (1-64) or (0) to quit : ");
    std::int16_t location = read_number(console, 0, memory_locations);
    if (location == 0) return;
    cz_send_tone(machine, channel, static_cast<std::int16_t>(location - 1), tone, names);
}

void delete_patch(Console& console) {
    std::int16_t record = choose_disk_patch(console, false);
    if (record == 0) return;
    delete_record(record);
}

}  // namespace czlib
