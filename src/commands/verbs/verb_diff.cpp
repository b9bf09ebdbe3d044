// czlib diff A B: the parameters two records differ in, item by item.

#include <ostream>

#include "commands/verbs/verb_arguments.h"
#include "commands/verbs/verb_call.h"
#include "commands/verbs/verb_records.h"
#include "commands/verbs/verb_text.h"
#include "core/exit_status.h"
#include "params/text.h"

namespace czlib::verbs {

namespace {

std::string titled(RecordIndex record, const Tone& tone) {
    return "record " + std::to_string(record.number()) + " (" + printable_name(tone) + ")";
}

}  // namespace

int diff_verb(const Arguments& operands, VerbSurroundings& surroundings) {
    if (operands.size() != 2) throw UsageError("name the two records to compare");
    const RecordIndex first = record_argument(operands[0]), second = record_argument(operands[1]);
    const Tone a = stored_tone(first), b = stored_tone(second);

    std::ostream& out = surroundings.out();
    const std::vector<Difference> differences = compare(a, b);
    if (differences.empty()) {
        // Companion bytes belong to no item; a difference there is still said.
        std::string bytes;
        for (std::size_t i = 0; i < name_offset; ++i)
            if (a[i] != b[i]) bytes += (bytes.empty() ? "" : ", ") + std::to_string(i);
        out << "Records " << first.number() << " and " << second.number() << " hold the same value in every item"
            << (bytes.empty() ? "" : "; they differ only in bytes no item shows: " + bytes) << ".\n";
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
    return exit_status::different;
}

}  // namespace czlib::verbs
