// czlib names and czlib show N: what czlib keeps, as plain text, without the instrument.

#include <ostream>
#include <vector>

#include "analysis/tone_screen.h"
#include "commands/verbs/verb_arguments.h"
#include "commands/verbs/verb_call.h"
#include "commands/verbs/verb_records.h"
#include "core/exit_status.h"
#include "params/text.h"
#include "platform/files/files.h"
#include "store/names_file.h"
#include "ui/text_console.h"

namespace czlib::verbs {

int names_verb(const Arguments& operands, VerbSurroundings& surroundings) {
    if (!operands.empty()) throw UsageError("names takes no arguments");
    NameTable names;
    names.fill(' ');
    if (file_length(names_file))
        load_names(names);
    else
        surroundings.err() << "czlib names: there is no " << names_file
                           << " yet, so every name is blank; czlib pull, or czlib /load, fills it\n";
    std::ostream& out = surroundings.out();
    for (int location = 0; location < memory_locations; ++location) {
        std::string number = std::to_string(location + 1);
        out << memory_label(location) << std::string(4 - number.size(), ' ') << number << "  "
            << printable_name(name_entry(names, location)) << "\n";
    }
    return exit_status::done;
}

int show_verb(const Arguments& operands, VerbSurroundings& surroundings) {
    if (operands.size() != 1) throw UsageError(operands.empty() ? "name the record to show" : "too many arguments");
    const Tone tone = stored_tone(record_argument(operands[0]));

    TextConsole console;
    show_tone(console, tone);
    std::ostream& out = surroundings.out();
    for (const std::string& line : console.lines()) out << line << "\n";
    // What the screen leaves blank (bits that mean no panel value) or shows
    // unmarked (a number past the panel's range), said below it.
    const std::vector<BeyondPanel> beyond = beyond_panel(tone);
    if (!beyond.empty()) out << "\nBeyond what a panel sets:\n";
    for (const BeyondPanel& item : beyond)
        out << "  "
            << (item.reading.shown ? beyond_panel_text(item)
                                   : running_label(*item.item) + " " + format_reading(*item.item, item.reading))
            << "\n";
    return exit_status::done;
}

}  // namespace czlib::verbs
