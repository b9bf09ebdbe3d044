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
    out << title << " and " << titled(second, b) << " differ in " << count_of(differences.size(), "item") << ":\n";
    out << "  " << padded("item", 16) << padded("", 24) << padded(heading_a, width + 2) << heading_b << "\n";
    for (const Difference& difference : differences)
        out << "  " << padded(difference.item->script, 16) << padded(difference.item->label, 24)
            << padded(format_reading(*difference.item, difference.a), width + 2)
            << format_reading(*difference.item, difference.b) << "\n";
    return exit_status::different;
}

}  // namespace czlib::verbs
