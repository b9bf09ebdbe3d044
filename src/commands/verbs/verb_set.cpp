// czlib set N ITEM=VALUE... and czlib set --list [N]: a record's parameters
// changed from a script, through the same items as the editor.

#include <iomanip>
#include <ostream>
#include <sstream>

#include "commands/verbs/verb_arguments.h"
#include "commands/verbs/verb_call.h"
#include "commands/verbs/verb_collection.h"
#include "commands/verbs/verb_records.h"
#include "commands/verbs/verb_text.h"
#include "core/exit_status.h"
#include "core/shown_name.h"
#include "params/byte_map.h"
#include "params/text.h"
#include "params/unshown.h"
#include "store/patch_bank.h"

namespace czlib::verbs {

namespace {

// What the edit did to bits no item shows.
std::string unshown_verb(const UnshownChange& change, const Tone& after) {
    switch (change.kind) {
    case UnshownKind::fall_flags: return "recomputed, as the instrument does";
    case UnshownKind::companion: return "set from the value, as the instrument does";
    case UnshownKind::mute_bit:
        return ((after[change.bytes.front()] & byte_map::mute_bit) != 0 ? "set" : "cleared") + std::string(", as the instrument does");
    case UnshownKind::unused:
    case UnshownKind::unseen: break;
    }
    return "changed (byte " + std::to_string(change.bytes.front()) + ")";
}

int list_items_verb(const Arguments& operands, VerbSurroundings& surroundings) {
    if (operands.size() > 1) throw UsageError("--list takes at most a record number");
    std::optional<Tone> tone;
    if (!operands.empty()) tone = stored_tone(record_argument(operands[0]));
    std::ostream& out = surroundings.out();
    // The record's values in a column after the widest range but the name's.
    // On a terminal a value that would pass column 80 goes on the next row, in
    // its column or as far right as it fits; into a file or a pipe each item is
    // one line.
    constexpr std::size_t value_column = 16 + 24 + 19;
    const bool terminal = is_terminal(out);
    for (const Listing& listing : list_items(tone.value_or(Tone{}))) {
        const std::string line = padded(listing.item->script, 16) + padded(listing.item->label, 24) + listing.range;
        if (!tone) {
            out << line << "\n";
            continue;
        }
        const bool fits = !terminal || std::max(line.size() + 1, value_column) + listing.current.size() <= line_width;
        const std::size_t below = std::min(value_column, line_width - std::min(line_width, listing.current.size()));
        out << (fits ? padded(line, value_column) : line + "\n" + std::string(below, ' ')) << listing.current << "\n";
    }
    return exit_status::done;
}

}  // namespace

int set_verb(const SetOptions& options, const Arguments& operands, VerbSurroundings& surroundings) {
    if (options.list) return list_items_verb(operands, surroundings);
    if (operands.empty()) throw UsageError("name the record to change");
    const RecordIndex record = record_argument(operands[0]);
    if (operands.size() < 2) throw UsageError("give at least one ITEM=VALUE");

    // Every item is read before anything is applied: a name that is no item
    // is a usage error, whatever the tone holds.
    struct Edit {
        const Item* item;
        std::string text;
        std::string argument;
    };
    std::vector<Edit> edits;
    for (auto argument = operands.begin() + 1; argument != operands.end(); ++argument) {
        const std::size_t equals = argument->find('=');
        if (equals == std::string::npos) throw UsageError("'" + shown_name(*argument) + "' is not ITEM=VALUE");
        const Item* item = find_item(std::string_view(*argument).substr(0, equals));
        if (!item)
            throw UsageError("there is no item '" + shown_name(argument->substr(0, equals)) + "' ('czlib set --list' lists them)");
        edits.push_back({item, argument->substr(equals + 1), *argument});
    }

    // Read and written under the lock, so that no other czlib's change is lost.
    CollectionWriter writer = lock_for_verb(surroundings, "set", patch_file);
    const Tone before = stored_tone(record);
    Tone tone = before;
    for (const Edit& edit : edits) {
        Parsed parsed = parse_value(*edit.item, edit.text);
        Outcome outcome = parsed.ok ? encode(tone, *edit.item, parsed.value) : Outcome{false, parsed.reason};
        if (!outcome.ok)
            throw Error(shown_name(edit.argument) + ": " + outcome.reason + "; record " + std::to_string(record.number()) +
                        " was left as it was");
    }
    std::ostream& out = surroundings.out();
    const std::vector<Difference> differences = compare(before, tone);
    if (tone == before) {
        out << "Record " << record.number() << " (" << printable_name(before) << ") holds these values already; nothing written.\n";
        return exit_status::done;
    }
    write_records(writer, record, {tone});
    for (const Difference& difference : differences)
        out << "  " << padded(difference.item->script, 16) << format_reading(*difference.item, difference.a) << " -> "
            << format_reading(*difference.item, difference.b) << "\n";
    // The bytes the instrument writes beside an item, which no item shows.
    for (const UnshownChange& change : unshown_changes(before, tone))
        out << wrapped("  " + padded(change.owner, 16) + unshown_text(change) + " " + unshown_verb(change, tone));
    out << "Record " << record.number() << " (" << printable_name(tone) << ") written; " << patch_backup_file
        << " holds the bank as it was.\n";
    return exit_status::done;
}

}  // namespace czlib::verbs
