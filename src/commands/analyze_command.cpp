#include "commands/analyze_command.h"

#include "analysis/tone_screen.h"
#include "commands/pickers.h"
#include "core/console.h"
#include "link/transfer.h"
#include "ui/console_routines.h"

namespace czlib {

void analyze_command(Machine& machine, std::int16_t channel, const NameTable& names) {
    Console& console = machine.console;
    console.print("\nDo you want to show a (D)isk patch, a patch from (C)Z memory, or (Q)uit : ");
    char source = get_choice(console, 'C', 'D', EscapeAtChoice::goes_back);
    Tone tone{};
    if (source == 'D') {
        std::int16_t record = choose_disk_patch(console, false);
        if (record == 0) return;
        tone = read_chosen_record(RecordIndex::from_number(record));
        refuse_emptied_slot(RecordIndex::from_number(record), tone);
    } else if (source == 'C') {
        show_cz_names(console, names);
        clear_prompt(console);
        console.print("What CZ patch do you want to show (1-64) or (0) to quit : ");
        std::int16_t memory = read_number(console, 0, memory_locations);
        if (memory == 0) return;
        cz_request_tone(machine, channel, static_cast<std::int16_t>(MemoryIndex::from_number(memory).index()), tone);
    } else {
        return;
    }
    show_tone(console, tone);
}

}  // namespace czlib
