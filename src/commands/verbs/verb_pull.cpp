// czlib pull [CHANNEL]

#include <ostream>

#include "commands/verbs/transfer_each.h"
#include "commands/verbs/verb_arguments.h"
#include "commands/verbs/verb_call.h"
#include "commands/verbs/verb_collection.h"
#include "commands/verbs/verb_records.h"
#include "commands/verbs/verb_text.h"
#include "core/console.h"
#include "core/exit_status.h"
#include "store/names_file.h"
#include "link/transfer.h"
#include "core/mpu_port.h"
#include "store/channel_file.h"
#include "store/patch_bank.h"

namespace czlib::verbs {

namespace {

// How many records the file holds with the bank from `first` on.
std::uint64_t records_through_bank(RecordIndex first) { return static_cast<std::uint64_t>(first.index()) + records_per_bank; }

std::int16_t channel_to_use(const Arguments& arguments) {
    if (arguments.size() > 1) throw UsageError("too many arguments");
    if (arguments.empty()) return stored_channel_or_default();
    std::optional<std::int32_t> channel = positive_number(arguments[0]);
    if (!channel || *channel > 16) throw UsageError("the MIDI channel must be a whole number from 1 to 16, not '" + arguments[0] + "'");
    return static_cast<std::int16_t>(*channel - 1);
}

}  // namespace

int pull_verb(const Arguments& operands, VerbSurroundings& surroundings) {
    const std::int16_t channel = channel_to_use(operands);
    // A first look, so that a full bank is refused before any transfer; the
    // bank is decided after the transfer, under the lock.
    check_room_for(records_through_bank(next_bank_start(record_count())));

    Machine machine = surroundings.connect();
    std::vector<Tone> tones(memory_locations);
    std::ostream& err = surroundings.err();
    if (auto stop = transfer_each(surroundings, "Pulling", memory_locations, [&](int location) {
            cz_request_tone(machine, channel, static_cast<std::int16_t>(location), tones[static_cast<std::size_t>(location)]);
        })) {
        err << "czlib pull: " << stop->text("memory " + std::to_string(MemoryIndex(stop->item).number()))
            << (stop->cut ? "\nczlib pull: " : "; ") << "nothing was stored.\n";
        return stop->status;
    }

    // Storing the bank: a failure here has stored nothing.
    RecordIndex end(0), first(0);  // past the last record, and where the bank starts
    try {
        CollectionWriter writer = lock_for_verb(surroundings, "pull", patch_file, &machine.console);
        // The tones go to the next whole bank as the file is now; emptied slots pad the file to its start.
        const std::uint64_t count = record_count();
        end = RecordIndex(count);
        first = next_bank_start(count);
        check_room_for(records_through_bank(first));
        std::vector<Tone> records(static_cast<std::size_t>(first - end), Tone{});
        records.insert(records.end(), tones.begin(), tones.end());
        store_records(writer, end, records);
    } catch (const Error& failure) {
        throw Error(std::string("the 64 tones were read but not stored: ") + failure.what());
    }

    const std::int64_t bank = first.index() / records_per_bank + 1;
    std::ostream& out = surroundings.out();
    out << "64 tones pulled from the CZ-1 on MIDI channel " << channel + 1 << " through " << machine.port.name()
        << " into bank " << bank << " of " << patch_file << " (" << records_text(first, first + (records_per_bank - 1)) << ")"
        << (first > end ? ", after " + count_of(static_cast<std::uint64_t>(first - end), "emptied slot") + " to reach the bank" : "");

    // The names file after the bank: its failure leaves the tones stored, and
    // the exit status says the pull is done.
    NameTable names{};
    for (int i = 0; i < memory_locations; ++i) {
        auto name = tone_name(tones[static_cast<std::size_t>(i)]);
        std::copy(name.begin(), name.end(), name_entry(names, i).begin());
    }
    try {
        CollectionWriter writer = lock_for_verb(surroundings, "pull", names_file, &machine.console);
        save_names(writer, names);
    } catch (const Error& failure) {
        out << "; " << names_file << " not rebuilt.\n" << std::flush;
        err << "czlib pull: the tones are stored in bank " << bank << ", but the names were not: " << failure.what() << "\n";
        return exit_status::done;
    }
    out << "; " << names_file << " rebuilt.\n";
    return exit_status::done;
}

}  // namespace czlib::verbs
