// czlib send N [MEMORY] and czlib get MEMORY: one tone each way.

#include <algorithm>
#include <ostream>

#include "commands/change_lock.h"
#include "commands/audition.h"
#include "commands/downloaded_name.h"
#include "commands/keep_replaced.h"
#include "commands/names_command.h"
#include "commands/verbs/verb_arguments.h"
#include "commands/verbs/verb_call.h"
#include "commands/verbs/verb_collection.h"
#include "commands/verbs/verb_records.h"
#include "commands/verbs/verb_text.h"
#include "core/console.h"
#include "core/exit_status.h"
#include "core/wire.h"
#include "link/transfer.h"
#include "params/cz101_tone.h"
#include "store/channel_file.h"
#include "store/names_file.h"
#include "store/patch_bank.h"

namespace czlib::verbs {

namespace {

// "CZ-101's memory 5 on MIDI channel 1", as the reports name where a tone went or came from.
std::string on_channel(Channel channel) { return " " + on_channel_text(channel); }

}  // namespace

// What can be refused without the instrument is refused before connecting. After that `location`
// decides the path: empty means the edit buffer, which changes no file, and set means a memory,
// whose old tone and name have to be looked after.
int send_verb(const SendOptions& options, const Arguments& arguments, VerbSurroundings& surroundings) {
    const cz::ModelInfo& model = cz::model_info(surroundings.instrument);
    if (arguments.empty()) throw UsageError("name the record to send");
    if (arguments.size() > 2) throw UsageError("too many arguments");
    // Naming a memory to audition in asks for an audition by itself.
    const bool audition = options.audition || options.audition_memory;
    if (audition && arguments.size() == 2) throw UsageError("give a MEMORY or --audition, not both");
    const RecordIndex record = record_argument(arguments[0]);
    // Stays empty without a MEMORY, and is filled later if the user gives up a memory for the
    // audition.
    std::optional<cz::NamedLocation> location;
    if (arguments.size() == 2) location = target_memory(model, arguments[1]);
    // A given MEMORY settles where the tone goes, so the place stays blank and no question is
    // asked.
    const AuditionPlace place = location ? AuditionPlace{} : audition_place(model, options.audition_memory);
    // Where every location stores, a tone sent to be heard would overwrite a memory.
    if (!location && !place.heard())
        throw Error("the " + std::string(model.name) + " has no edit buffer to play a tone in (one sent to be heard would overwrite its " +
                    cz::location_text(model, cz::edit_buffer) + "): name the memory to send to, " + cz::memory_range(model) +
                    "; nothing was sent");
    // Checked before connecting, as the question could not be answered later.
    if (place.memory && !surroundings.input_is_terminal())
        throw Error(audition_memory_question(model, place) + "needs a terminal to ask on; nothing was sent");

    // Read before connecting, so that a missing or emptied record fails before anything is sent.
    const Tone tone = stored_tone(record);
    const Channel channel = stored_channel_or_default();
    // A send to a memory changes CZPATCH.NAM, and keeps what the memory held in the bank.
    if (location || place.memory) refuse_unwritable_directory();
    Machine machine = surroundings.connect();
    std::string sent = "Record " + std::to_string(record.number()) + " (" + printable_name(tone) + ") sent to the ";
    if (place.memory) {
        // Asked once: the memory given up to hear the tone in is overwritten.
        surroundings.err() << audition_memory_question(model, place) << std::flush;
        const int answer = machine.console.read_key().code;
        // Echoes the key only if it is printable, codes 32 to 126; a control key shows as an empty
        // line.
        surroundings.err() << (answer >= ' ' && answer < 127 ? std::string(1, static_cast<char>(answer)) : std::string()) << "\n";
        // Any key but y or Y means no, Enter included, and the run still ends as done, since
        // declining is no failure.
        if (answer != 'y' && answer != 'Y') {
            surroundings.out() << "Nothing was sent.\n";
            return exit_status::done;
        }
        // From here the audition is an ordinary send to a memory: the old tone is kept and the
        // name saved just the same.
        location = cz::NamedLocation{*place.memory, cz::LocationUse::memory};
    }
    // Leaves before the names are loaded, since the edit buffer has no entry in the names file.
    if (!location) {
        send_to_edit_buffer(machine, channel.index(), tone);
        surroundings.out() << wrapped(sent + "edit buffer of the " + std::string(model.name) + on_channel(channel) +
                                      "; no memory and no name changed.");
        return exit_status::done;
    }
    NameTable names{};
    load_names(names);
    ReplacedTones replaced(machine, channel.index(), [&] { return lock_for_verb(surroundings, "send", patch_file, &machine.console); },
                           !options.no_keep);
    // Has to come before the send, which overwrites what the memory holds.
    replaced.keep(location->location, names);
    cz_send_tone(machine, channel.index(), location->location, tone, names);
    std::string form;
    if (model.tone_form == cz::ToneForm::unnamed) {
        // What the CZ-1 alone plays is cleared on the way: the target is known.
        const std::size_t cleared = cz::cz1_only_nibbles_set(tone).size();
        form = " in its own form (128 bytes, no name" +
               (cleared ? ", " + count_of(cleared, "CZ-1 line-level or velocity nibble") + " cleared" : std::string()) + ")";
    }
    sent += std::string(model.name) + "'s " + cz::location_text(model, location->location) + on_channel(channel) + form;
    // The tone has already been sent here, so saving the name runs inside a call that also gets
    // the text of what was sent and what was kept.
    name_after_send(
        sent,
        [&] {
            // The one name changes in the names file as it is now, under the lock.
            CollectionWriter writer = lock_for_verb(surroundings, "send", names_file, &machine.console);
            const MemoryIndex changed[] = {MemoryIndex(cz::memory_position(model, location->location).value_or(0))};
            // Writes the entry of this one memory and not the whole table, which was loaded before
            // the transfer and may be out of date by now.
            save_name_entries(writer, names, changed);
        },
        "it", replaced.kept_sentence());
    surroundings.out() << wrapped(sent + "; " + names_file + " names it." + replaced.kept_sentence());
    return exit_status::done;
}

int get_verb(const Arguments& arguments, VerbSurroundings& surroundings) {
    const cz::ModelInfo& model = cz::model_info(surroundings.instrument);
    if (arguments.size() != 1) throw UsageError(arguments.empty() ? "name the memory to get" : "too many arguments");
    const cz::NamedLocation location = memory_operand(model, arguments[0]);
    // Room for one more record and a writable directory are checked first, so that a transfer is
    // not made for a tone that could not be stored.
    check_room_for(record_count() + 1);
    refuse_unwritable_directory(patch_file, "nothing was downloaded");
    const Channel channel = stored_channel_or_default();
    Machine machine = surroundings.connect();
    Tone tone{};
    cz_request_tone(machine, channel.index(), location.location, tone);
    // The record number is decided under the lock, after the transfer.
    CollectionWriter writer = lock_for_verb(surroundings, "get", patch_file, &machine.console);
    // Counted afresh: another czlib may have added records during the transfer, so the earlier
    // count cannot place the new one, and room is checked again.
    const std::uint64_t count = record_count();
    check_room_for(count + 1);
    // Gathered under the lock and before the write, so the bank it gives does not yet hold the new
    // record.
    const NamingGround ground = naming_ground(model);
    const std::optional<DownloadedName> named = name_downloaded_tone(model, location.location, tone, ground.names, ground.bank);
    // The count is the index just past the last record, so the tone is appended: with 12 records
    // it goes to index 12, which is record 13.
    write_records(writer, RecordIndex(count), {tone});
    surroundings.out() << record_column(RecordIndex(count)) << "  " << printable_name(tone) << "  from "
                       << cz::location_text(model, location.location) << " of the " << model.name << on_channel(channel) << "\n";
    if (named) surroundings.out() << "       " << name_source_text(model, location.location, *named) << "\n";
    return exit_status::done;
}

}  // namespace czlib::verbs
