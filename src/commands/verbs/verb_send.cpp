// czlib send N [MEMORY] and czlib get MEMORY: one tone each way.

#include <algorithm>
#include <ostream>

#include "commands/verbs/verb_arguments.h"
#include "commands/verbs/verb_call.h"
#include "commands/verbs/verb_collection.h"
#include "commands/verbs/verb_records.h"
#include "commands/verbs/verb_text.h"
#include "core/console.h"
#include "core/exit_status.h"
#include "link/transfer.h"
#include "store/channel_file.h"
#include "store/names_file.h"
#include "store/patch_bank.h"

namespace czlib::verbs {

int send_verb(const Arguments& arguments, VerbSurroundings& surroundings) {
    if (arguments.empty()) throw UsageError("name the record to send");
    if (arguments.size() > 2) throw UsageError("too many arguments");
    const RecordIndex record = record_argument(arguments[0]);
    std::optional<MemoryIndex> location;
    if (arguments.size() == 2) location = memory_argument(arguments[1]);

    const Tone tone = stored_tone(record);
    const std::int16_t channel = stored_channel_or_default();
    Machine machine = surroundings.connect();
    std::string sent = "Record " + std::to_string(record.number()) + " (" + printable_name(tone) + ") sent to the ";
    if (!location) {
        cz_send_to_edit_buffer(machine, channel, tone);
        surroundings.out() << sent << "edit buffer of the CZ-1 on MIDI channel " << channel + 1
                           << "; no memory and no name changed.\n";
        return exit_status::done;
    }
    NameTable names{};
    load_names(names);
    cz_send_tone(machine, channel, static_cast<std::int16_t>(location->index()), tone, names);
    {
        // The one name changes in the names file as it is now, under the lock.
        CollectionWriter writer = lock_for_verb(surroundings, "send", names_file, &machine.console);
        const MemoryIndex changed[] = {*location};
        save_name_entries(writer, names, changed);
    }
    surroundings.out() << sent << "CZ-1's " << memory_text(location->index()) << " on MIDI channel " << channel + 1 << "; "
                       << names_file << " names it.\n";
    return exit_status::done;
}

int get_verb(const Arguments& arguments, VerbSurroundings& surroundings) {
    if (arguments.size() != 1) throw UsageError(arguments.empty() ? "name the memory to get" : "too many arguments");
    const MemoryIndex location = memory_argument(arguments[0]);
    check_room_for(record_count() + 1);
    const std::int16_t channel = stored_channel_or_default();
    Machine machine = surroundings.connect();
    Tone tone{};
    cz_request_tone(machine, channel, static_cast<std::int16_t>(location.index()), tone);
    // The record number is decided under the lock, after the transfer.
    CollectionWriter writer = lock_for_verb(surroundings, "get", patch_file, &machine.console);
    const std::uint64_t count = record_count();
    check_room_for(count + 1);
    store_records(writer, RecordIndex(count), {tone});
    surroundings.out() << record_column(RecordIndex(count)) << "  " << printable_name(tone) << "  from " << memory_text(location.index())
                       << " of the CZ-1 on MIDI channel " << channel + 1 << "\n";
    return exit_status::done;
}

}  // namespace czlib::verbs
