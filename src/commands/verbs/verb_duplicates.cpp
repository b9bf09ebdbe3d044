// czlib duplicates

#include <algorithm>
#include <ostream>

#include "commands/verbs/verb_call.h"
#include "commands/verbs/verb_records.h"
#include "commands/verbs/verb_text.h"
#include "core/errors.h"
#include "core/exit_status.h"
#include "store/library.h"
#include "store/patch_bank.h"

namespace czlib::verbs {

namespace {

// An empty list gives an empty text; records 3 and 9 give "3, 9".
std::string numbers(const std::vector<RecordIndex>& records) {
    std::string text;
    for (RecordIndex record : records) text += (text.empty() ? "" : ", ") + std::to_string(record.number());
    return text;
}

}  // namespace

// Reads the records once and works on that copy. Each group gives its first record to kept and the
// others to surplus, so the two lists of advice at the end cover every grouped record exactly
// once. Finding duplicates or none gives the same exit status.
int duplicates_verb(const Arguments& arguments, VerbSurroundings& surroundings) {
    if (!arguments.empty()) throw UsageError("duplicates takes no arguments");
    // One read of the whole file; nothing is changed.
    const std::vector<Tone> records = read_all_records();
    const std::vector<DuplicateGroup> groups = duplicate_groups(records);
    std::ostream& out = surroundings.out();
    if (groups.empty()) {
        out << "No two records of " << patch_file << " play the same.\n";
        return exit_status::done;
    }
    std::string listing;
    std::vector<RecordIndex> kept, surplus;
    std::size_t exact = 0;
    for (const DuplicateGroup& group : groups) {
        // Counts groups, not records; the rest of the groups are reported as having the same
        // sound.
        exact += group.exact ? 1 : 0;
        listing += std::string(group.exact ? "same bytes  " : "same sound  ") +
                   padded_name(records[group.records.front().index()]) + "  " + numbers(group.records) + "\n";
        kept.push_back(group.records.front());
        surplus.insert(surplus.end(), group.records.begin() + 1, group.records.end());
    }
    // Surplus was gathered group by group, so its numbers can be out of order: groups 3, 9 and 5,
    // 7 leave 9, 7, which is shown as 7, 9.
    std::sort(surplus.begin(), surplus.end());
    constexpr std::size_t per_library = std::tuple_size_v<Library>;  // a record for each memory
    // The number of libraries is rounded up, so one record over a full library asks for another,
    // while an exact multiple does not. In that case the text ends in a colon and the loop below
    // prints the record numbers, with min keeping the last slice within kept.
    out << wrapped(listing)
        << wrapped(count_of(groups.size(), "group") + " of records that play the same: " + std::to_string(exact) +
                   " of the same 128 bytes, " + std::to_string(groups.size() - exact) +
                   " of the same sound (differing only in bytes the instrument does not play).")
        << wrapped("To keep the first of each, delete with menu choice 4: " + numbers(surplus))
        << wrapped(kept.size() <= per_library ? "or build a library (menu choice 6) of: " + numbers(kept)
                                              : "or build " + std::to_string((kept.size() + per_library - 1) / per_library) +
                                                    " libraries (menu choice 6), a library holding " + std::to_string(per_library) +
                                                    " records at most:");
    // As many libraries as the records to keep take, a line each.
    if (kept.size() > per_library)
        for (std::size_t first = 0; first < kept.size(); first += per_library)
            out << wrapped(numbers({kept.begin() + static_cast<std::ptrdiff_t>(first),
                                    kept.begin() + static_cast<std::ptrdiff_t>(std::min(kept.size(), first + per_library))}));
    return exit_status::done;
}

}  // namespace czlib::verbs
