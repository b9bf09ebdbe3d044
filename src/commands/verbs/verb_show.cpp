// czlib names and czlib show N: what czlib keeps, as plain text, without the
// instrument; czlib show --memory=M: the same of a tone fresh from it.

#include <algorithm>
#include <ostream>
#include <vector>

#include "analysis/tone_screen.h"
#include "commands/downloaded_name.h"
#include "commands/verbs/verb_arguments.h"
#include "commands/verbs/verb_call.h"
#include "commands/verbs/verb_records.h"
#include "commands/verbs/verb_text.h"
#include "core/exit_status.h"
#include "link/transfer.h"
#include "params/text.h"
#include "platform/files/files.h"
#include "store/channel_file.h"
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
    // The collection's model's memories, entry by entry, as its panel labels
    // them: "A1   1" on the CZ-1, the number alone where it is the label.
    const cz::ModelInfo& model = cz::model_info(surroundings.instrument);
    const std::vector<std::uint8_t> locations = cz::memory_locations_of(model);
    std::ostream& out = surroundings.out();
    for (std::size_t entry = 0; entry < locations.size() && entry < static_cast<std::size_t>(memory_locations); ++entry) {
        const std::string number = cz::location_number(model, locations[entry]);
        const std::string label = cz::location_label(model, locations[entry]);
        const std::string column = (label == number ? "" : label) + std::string(4 - std::min<std::size_t>(4, number.size()), ' ');
        out << column << number << "  " << printable_name(name_entry(names, static_cast<int>(entry))) << "\n";
    }
    return exit_status::done;
}

int show_verb(const ShowOptions& options, const Arguments& operands, VerbSurroundings& surroundings) {
    Tone tone{};
    std::string origin;  // said below the screen, for a tone fresh from the instrument
    if (options.memory) {
        if (!operands.empty()) throw UsageError("give a record N or --memory M, not both");
        const cz::ModelInfo& model = cz::model_info(surroundings.instrument);
        const cz::NamedLocation location = memory_operand(model, *options.memory);
        const Channel channel = stored_channel_or_default();
        Machine machine = surroundings.connect();
        cz_request_tone(machine, channel.index(), location.location, tone);
        const NamingGround ground = naming_ground(model);
        const std::optional<DownloadedName> named = name_downloaded_tone(model, location.location, tone, ground.names, ground.bank);
        origin = "From " + cz::location_text(model, location.location) + " of the " + std::string(model.name) + " " +
                 on_channel_text(channel) + (named ? "; " + name_source_text(model, location.location, *named) : "") + ".";
    } else {
        if (operands.size() != 1) throw UsageError(operands.empty() ? "name the record to show" : "too many arguments");
        tone = stored_tone(record_argument(operands[0]));
    }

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
    if (!origin.empty()) out << "\n" << wrapped(origin);
    return exit_status::done;
}

}  // namespace czlib::verbs
