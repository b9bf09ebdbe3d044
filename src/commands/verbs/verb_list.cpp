// czlib list [bank:B]

#include <algorithm>
#include <cerrno>
#include <ostream>

#include "commands/verbs/verb_common.h"
#include "core/exit_status.h"
#include "platform/files/files.h"
#include "store/patch_bank.h"

namespace czlib::verbs {

int list_verb(const Call& call, VerbSurroundings& surroundings) {
    const Arguments& arguments = call.operands;
    if (arguments.size() > 1) throw UsageError("too many arguments");
    std::optional<std::int32_t> bank;
    if (!arguments.empty()) {
        bank = prefixed_number(arguments[0], "bank:");
        if (!bank) throw UsageError("'" + arguments[0] + "' is not a bank: give bank:B, B from 1");
    }
    if (!file_length(patch_file)) throw FileError(patch_file, "open", ENOENT);
    std::uint64_t count = record_count();
    std::uint64_t first = 0, end = count;
    if (bank) {
        first = static_cast<std::uint64_t>(*bank - 1) * records_per_bank;
        if (first >= count)
            throw Error("there is no bank " + std::to_string(*bank) + ": " + patch_file + " holds " +
                        count_of(count, "record"));
        end = std::min<std::uint64_t>(count, first + records_per_bank);
    }
    std::ostream& out = surroundings.out();
    for (std::uint64_t index = first; index < end; ++index) {
        Tone tone = read_patch(static_cast<std::int32_t>(index)).value_or(Tone{});
        out << record_column(index + 1) << "  " << (is_emptied_slot(tone) ? "(emptied slot)" : printable_name(tone)) << "\n";
    }
    return exit_status::done;
}

}  // namespace czlib::verbs
