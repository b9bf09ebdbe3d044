// czlib diff A B: the parameters two records differ in, item by item.

#include <ostream>

#include "commands/verbs/verb_arguments.h"
#include "commands/verbs/verb_call.h"
#include "commands/verbs/verb_records.h"
#include "commands/verbs/verb_text.h"
#include "core/exit_status.h"
#include "params/text.h"
#include "params/unshown.h"

namespace czlib::verbs {

namespace {

std::string titled(RecordIndex record, const Tone& tone) {
    return "record " + std::to_string(record.number()) + " (" + printable_name(tone) + ")";
}

// "19 (dcw1.keyfollow companion); 35 (dca1 fall flag of step 8, not played)".
std::string unshown_bytes(const std::vector<UnshownChange>& changes) {
    std::string text;
    for (const UnshownChange& change : changes) {
        std::string bytes;
        for (std::size_t byte : change.bytes) bytes += (bytes.empty() ? "" : ", ") + std::to_string(byte);
        text += (text.empty() ? "" : "; ") + bytes + " (" + (change.owner.empty() ? "" : change.owner + " ") +
                unshown_text(change) + (change.played ? "" : ", not played") + ")";
    }
    return text;
}

}  // namespace

int diff_verb(const Arguments& operands, VerbSurroundings& surroundings) {
    if (operands.size() != 2) throw UsageError("name the two records to compare");
    const RecordIndex first = record_argument(operands[0]), second = record_argument(operands[1]);
    const Tone a = stored_tone(first), b = stored_tone(second);

    std::ostream& out = surroundings.out();
    const std::vector<Difference> differences = compare(a, b);
    // Bytes no item shows (companions, fall flags) are said whatever else differs.
    const std::string bytes = unshown_bytes(unshown_changes(a, b));
    if (differences.empty()) {
        out << wrapped("Records " + std::to_string(first.number()) + " and " + std::to_string(second.number()) +
                       " hold the same value in every item" +
                       (bytes.empty() ? "" : "; they differ only in bytes no item shows: " + bytes) + ".");
        return bytes.empty() ? exit_status::same : exit_status::different;
    }
    const std::string heading_a = "record " + std::to_string(first.number()), heading_b = "record " + std::to_string(second.number());
    std::size_t width = heading_a.size();
    for (const Difference& difference : differences) width = std::max(width, format_reading(*difference.item, difference.a).size());
    std::string title = titled(first, a);
    title[0] = 'R';
    out << wrapped(title + " and " + titled(second, b) + " differ in " + count_of(differences.size(), "item") + ":");
    // On a terminal the values of an item that would pass column 80 go on the
    // next row, from the label's column; into a file or a pipe each item is one line.
    const bool terminal = is_terminal(out);
    constexpr std::size_t label_end = 2 + 16 + 24;
    out << "  " << padded("item", 16) << padded("", 24) << padded(heading_a, width + 2) << heading_b << "\n";
    for (const Difference& difference : differences) {
        const std::string item = "  " + padded(difference.item->script, 16) + difference.item->label;
        const std::string values = padded(format_reading(*difference.item, difference.a), width + 2) +
                                   format_reading(*difference.item, difference.b);
        const bool fits = !terminal || std::max(item.size() + 1, label_end) + values.size() <= line_width;
        out << (fits ? padded(item, label_end) : item + "\n" + std::string(2 + 16, ' ')) << values << "\n";
    }
    if (!bytes.empty()) out << wrapped("They differ also in bytes no item shows: " + bytes + ".");
    return exit_status::different;
}

}  // namespace czlib::verbs
