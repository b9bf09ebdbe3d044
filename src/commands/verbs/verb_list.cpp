// czlib list [--check] [bank:B]

#include <algorithm>
#include <ostream>

#include "commands/verbs/verb_arguments.h"
#include "commands/verbs/verb_call.h"
#include "commands/verbs/verb_text.h"
#include "core/exit_status.h"
#include "core/shown_name.h"
#include "params/text.h"
#include "store/patch_bank.h"

namespace czlib::verbs {

// Prints the patch bank as one line per record, or, with the check option, only the values that no
// panel sets. The argument is parsed first, then the record count fixes a half-open index range,
// the records are read once, and one of two loops walks that range. Text is gathered in a string
// and written at the end, so an error thrown on the way leaves no partial listing.
int list_verb(const ListOptions& options, const Arguments& arguments, VerbSurroundings& surroundings) {
    if (arguments.size() > 1) throw UsageError("too many arguments");
    std::optional<std::int32_t> bank;
    if (!arguments.empty()) {
        bank = prefixed_number(arguments[0], "bank:");
        if (!bank) throw UsageError("'" + shown_name(arguments[0]) + "' is not a bank: give bank:B, B from 1");
    }
    // One read of the bank listed, or of the whole file; a missing file lists
    // as empty, as it reads everywhere else.
    const std::uint64_t count = record_count();
    std::uint64_t first = 0, end = count;
    if (bank) {
        // Banks count from 1, indexes from 0: at 64 records a bank, bank:3 starts at index 128.
        // The cast comes before the multiplication so that the product is 64-bit.
        first = static_cast<std::uint64_t>(*bank - 1) * records_per_bank;
        // An empty file therefore refuses even bank:1, while a listing without a bank just prints
        // nothing.
        if (first >= count)
            throw Error("there is no bank " + std::to_string(*bank) + ": " + patch_file + " holds " +
                        count_of(count, "record"));
        // The last bank may be short: with 130 records, bank:3 covers indexes 128 and 129.
        end = std::min<std::uint64_t>(count, first + records_per_bank);
    }
    const std::vector<Tone> read = bank ? read_bank(*bank - 1) : read_all_records();
    // Records the file lost meanwhile end the listing.
    end = std::min<std::uint64_t>(end, first + read.size());
    // Takes an index into the whole file, valid only from first up to end.
    const auto held = [&](std::uint64_t index) -> const Tone& { return read[static_cast<std::size_t>(index - first)]; };
    std::string listing;
    if (options.check) {
        std::uint64_t beyond_any = 0;
        for (std::uint64_t index = first; index < end; ++index) {
            if (is_emptied_slot(held(index))) continue;
            const std::vector<BeyondPanel> found = beyond_panel(held(index));
            // Counts records, not findings: three findings in one record print three lines but add
            // one here.
            if (!found.empty()) ++beyond_any;
            for (const BeyondPanel& beyond : found)
                listing += "record " + std::to_string(RecordIndex(index).number()) + ": " + beyond_panel_text(beyond) + "\n";
        }
        surroundings.out() << wrapped(listing)
                           << (beyond_any == 0 ? "Every record holds only values a panel sets.\n"
                                               : count_of(beyond_any, "record") + " of " + std::to_string(end - first) +
                                                     (beyond_any == 1 ? " holds" : " hold") +
                                                     " values beyond what any panel sets.\n")
                           << std::flush;
        // Findings do not change the exit status.
        return exit_status::done;
    }
    listing.reserve((end - first) * 32);
    for (std::uint64_t index = first; index < end; ++index) {
        const Tone& tone = held(index);
        listing += record_column(RecordIndex(index));
        listing += "  ";
        listing += is_emptied_slot(tone) ? "(emptied slot)" : printable_name(tone);
        listing += '\n';
    }
    surroundings.out() << listing << std::flush;
    return exit_status::done;
}

}  // namespace czlib::verbs
