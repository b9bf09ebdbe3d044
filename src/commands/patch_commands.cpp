/*
 * Moves single tones between the instrument and the patch bank file, and deletes them from the
 * file. Each command runs its dialogue first and takes the file's lock only when it is about to
 * change something, so whatever the user was shown is checked again under the lock. An empty
 * string comes back when the user quits; otherwise the text returned says what changed. Sending
 * also keeps the tone it replaces and updates the name table.
 */
#include "commands/patch_commands.h"

#include "commands/change_lock.h"
#include "commands/downloaded_name.h"
#include "commands/keep_replaced.h"
#include "commands/library_commands.h"
#include "commands/names_command.h"
#include "commands/pickers.h"
#include "core/console.h"
#include "core/errors.h"
#include "link/transfer.h"
#include "store/names_file.h"
#include "store/patch_bank.h"
#include "ui/console_routines.h"

namespace czlib {

namespace {

const std::string bank_as_it_was = std::string(patch_backup_file) + " holds the bank as it was.";

// "memory 5 (A5)" on the CZ-1, "preset P5 of the CZ-101" on the others.
std::string instrument_location_text(const cz::ModelInfo& model, std::uint8_t location) {
    const std::string text = cz::location_text(model, location);
    return model.memories_by_number ? text : text + " of the " + std::string(model.name);
}

// "Record 3 (BRASS 1)", or "Record 3" for an emptied slot, which has no name.
std::string record_text(std::int16_t record, const Tone& tone) {
    const std::string text = "Record " + std::to_string(record);
    return is_emptied_slot(tone) ? text : text + " (" + printable_name(tone) + ")";
}

}  // namespace

// Downloads before asking for the record, so the tone is already in hand when the user chooses
// where it goes. Quitting at either question returns an empty string and stores nothing.
std::string get_patch_command(Machine& machine, std::int16_t channel, NameTable& names) {
    Console& console = machine.console;
    const cz::ModelInfo& model = machine.model();
    show_cz_names(console, names, model);
    clear_prompt(console);
    const std::optional<std::uint8_t> location =
        choose_memory(console, model, MemoryUse::read, "What CZ patch do you want to store to disk");
    if (!location) return {};
    // Checked before the transfer, so that an unwritable directory is reported before the user
    // waits for a download.
    refuse_unwritable_directory(patch_file, "nothing was downloaded");
    Tone tone{};
    // A download cut short throws before anything is chosen or stored.
    cz_request_tone(machine, channel, *location, tone);
    std::string named_after;  // where the name of a tone that came with none was found
    if (const auto named = name_downloaded_tone(model, *location, tone, names, naming_bank(model)))
        named_after = " (" + name_source_text(model, *location, *named) + ")";
    // The number of records on display when the user chose. It is compared with the count under
    // the lock to tell a new record from an existing one.
    std::uint64_t listed = 0;
    std::int16_t chosen = choose_disk_patch(console, true, &listed);
    if (chosen == 0) return {};

    CollectionWriter writer = lock_for_change(console, patch_file);
    // Checked again under the lock: another czlib may have changed the file
    // while the dialogue ran.
    const std::uint64_t count = record_count();
    // Numbers start at 1 and indexes at 0, so RecordIndex(count) is the place just past the last
    // record. With 10 listed, choosing 11 means a new record; if another czlib has added 2, count
    // is 12 and the tone becomes record 13.
    const RecordIndex chosen_record = RecordIndex::from_number(chosen);
    RecordIndex record = chosen_record;
    if (static_cast<std::uint64_t>(chosen) > listed) {
        // The number past the last record means "a new record": appended at
        // the end as it is now, never over a record another czlib appended.
        record = RecordIndex(count);
        // Record numbers are 16-bit signed, so a record 32768 could not be named by a library
        // entry.
        if (count >= static_cast<std::uint64_t>(most_records_offered))
            throw Error(std::string(patch_file) + " holds 32767 records, the last record number a library can hold; "
                        "nothing was stored");
    } else if (static_cast<std::uint64_t>(chosen) > count) {
        throw Error(std::string(patch_file) + " no longer holds record " + std::to_string(chosen) +
                    " (another czlib has changed it); nothing was stored");
    }
    write_patch(writer, record, tone);
    // The two differ only on the append path, when the file's length changed during the dialogue.
    // The user is then told the real number.
    if (record != chosen_record)
        show_notice(console, "Another czlib added records meanwhile: the tone is stored as record " +
                                 std::to_string(record.number()) + ", the new last record.");
    return "Record " + std::to_string(record.number()) + " now holds " + printable_name(tone) + " from " +
           instrument_location_text(model, *location) + named_after + "; " + bank_as_it_was;
}

std::string send_patch_command(Machine& machine, std::int16_t channel, NameTable& names) {
    Console& console = machine.console;
    std::int16_t record = choose_disk_patch(console, false);
    if (record == 0) return {};
    // Read and tested before the memory is asked for, so a missing record or an emptied slot ends
    // the command with the instrument untouched.
    Tone tone = read_chosen_record(RecordIndex::from_number(record));
    refuse_emptied_slot(RecordIndex::from_number(record), tone);
    clear_prompt(console);
    const cz::ModelInfo& model = machine.model();
    const std::optional<std::uint8_t> location =
        choose_memory(console, model, MemoryUse::write, "What CZ memory location do you want to send to");
    if (!location) return {};
    refuse_unwritable_directory();
    // The lock is passed as a callable, so it is not taken here but when ReplacedTones asks for
    // it.
    ReplacedTones replaced(machine, channel, [&] { return lock_for_change(console, patch_file); });
    // Must come before cz_send_tone, which overwrites the tone in that memory.
    replaced.keep(*location, names);
    cz_send_tone(machine, channel, *location, tone, names);
    // The one name-table entry this send changed; only this position is handed to
    // save_name_entries.
    const MemoryIndex changed[] = {MemoryIndex(cz::memory_position(model, *location).value_or(0))};
    const std::string sent =
        record_text(record, tone) + " sent to the " + std::string(model.name) + "'s " + cz::location_text(model, *location);
    // The lock is taken inside the callback, so a failure to get it is also reported as coming
    // after a completed send, along with the account of the replaced tone.
    name_after_send(
        sent, [&] { save_name_entries(lock_for_change(console, names_file), names, changed); }, "it", replaced.kept_sentence());
    return sent + "; " + names_file + " names it." + replaced.kept_sentence();
}

std::string delete_patch(Console& console) {
    std::int16_t record = choose_disk_patch(console, false);
    if (record == 0) return {};
    // A library entry keeps its number when the record goes: it would name an
    // emptied slot, or, for the last record, the next tone appended.
    if (const std::vector<RecordUse> uses = libraries_using(RecordIndex::from_number(record)); !uses.empty()) {
        // Only for the wording of the question. The file may change while the user answers, so
        // this is worked out again under the lock.
        const bool last = static_cast<std::uint64_t>(record) == record_count();
        // One library using the record in one memory gives "that entry"; two libraries, or two
        // memories of one library, give "those entries".
        show_message(console, "Record " + std::to_string(record) + " is in " + record_uses_text(uses) + ": deleted, " +
                                  (uses.size() == 1 && uses[0].memories.size() == 1 ? "that entry" : "those entries") +
                                  " would name " + (last ? "the next tone appended" : "an emptied slot") +
                                  ". Delete it (Y/N)? ");
        if (!read_yes(console)) return {};
    }
    CollectionWriter writer = lock_for_change(console, patch_file);
    // The record was chosen before the lock was held, and the file may have become shorter since.
    if (static_cast<std::uint64_t>(record) > record_count())
        throw Error(std::string(patch_file) + " no longer holds record " + std::to_string(record) +
                    " (another czlib has changed it); nothing was deleted");
    // Read before the deletion, because the report names the tone.
    const Tone deleted = read_patch(RecordIndex::from_number(record)).value_or(Tone{});
    // Also taken before delete_record, which shortens the file when the record is the last one.
    const bool last = static_cast<std::uint64_t>(record) == record_count();
    delete_record(writer, RecordIndex::from_number(record));
    return record_text(record, deleted) + (last ? " was cut off the end of " + std::string(patch_file) : " is now an emptied slot") +
           "; " + bank_as_it_was;
}

}  // namespace czlib
