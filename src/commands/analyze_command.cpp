/*
 * Asks where a tone comes from, loads it from a disk record or from the instrument's memory, and
 * hands it to the analysis screen; backing out of a question returns with nothing drawn.
 */
#include "commands/analyze_command.h"

#include "analysis/tone_screen.h"
#include "commands/downloaded_name.h"
#include "commands/pickers.h"
#include "core/console.h"
#include "link/transfer.h"
#include "store/patch_bank.h"
#include "ui/console_routines.h"

namespace czlib {

void analyze_command(Machine& machine, std::int16_t channel, const NameTable& names) {
    Console& console = machine.console;
    console.print("\nDo you want to show a (D)isk patch, a patch from (C)Z memory, or (Q)uit : ");
    char source = get_choice(console, 'C', 'D', EscapeAtChoice::goes_back);
    Tone tone{};
    if (source == 'D') {
        // Record 0 means no patch was chosen, so it must be caught before a RecordIndex is made
        // from it.
        std::int16_t record = choose_disk_patch(console, false);
        if (record == 0) return;
        tone = read_chosen_record(RecordIndex::from_number(record));
        refuse_emptied_slot(RecordIndex::from_number(record), tone);
    } else if (source == 'C') {
        const cz::ModelInfo& model = machine.model();
        show_cz_names(console, names, model);
        clear_prompt(console);
        const std::optional<std::uint8_t> location = choose_memory(console, model, MemoryUse::read, "What CZ patch do you want to show");
        if (!location) return;
        // The naming step works on the received tone, so it has to follow the request.
        cz_request_tone(machine, channel, *location, tone);
        name_downloaded_tone(model, *location, tone, names, naming_bank(model));
    } else {
        return;
    }
    // Both sources meet here with the tone filled; the call returns only after a key press.
    show_tone(console, tone);
}

}  // namespace czlib
