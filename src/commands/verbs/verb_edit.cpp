// czlib edit N and czlib edit --memory M: the full-screen tone editor on a
// record of the patch bank or a fresh download of a memory.

#include <cctype>

#include "commands/audition.h"
#include "commands/downloaded_name.h"
#include "commands/keep_replaced.h"
#include "commands/transfer_report.h"
#include "commands/verbs/hearing.h"
#include "commands/verbs/verb_arguments.h"
#include "commands/verbs/verb_call.h"
#include "commands/verbs/verb_collection.h"
#include "commands/verbs/verb_records.h"
#include "core/exit_status.h"
#include "editor/editor_view.h"
#include "link/transfer.h"
#include "store/channel_file.h"
#include "store/collection.h"
#include "store/names_file.h"
#include "store/patch_bank.h"

namespace czlib::verbs {

namespace {

// The editor shows a lock held by another czlib as a failed write, to be
// tried again, rather than waiting with the screen frozen.
const LockWait give_up = [](const std::string&) { return false; };

constexpr char no_port_message[] = "No MIDI port: nothing is heard; W writes the tone into the bank";

RecordIndex write_record(const Tone& tone, std::optional<RecordIndex> record, const Tone& stored) {
    CollectionWriter writer = lock_collection(patch_file, give_up);
    // Another czlib's change to the record since it was read is not overwritten unseen.
    if (record && read_patch(*record) != stored)
        throw Error("record " + std::to_string(record->number()) + " has changed since the editor read it (another czlib?): " +
                    "nothing written; W writes this tone into a new record");
    const std::uint64_t count = record_count();
    if (!record) check_room_for(count + 1);
    const RecordIndex written = record.value_or(RecordIndex(count));
    write_records(writer, written, {tone});
    return written;
}

// Runs `exchange`; a transfer cut short becomes the failure the editor shows,
// worded as every other place words it.
template <typename Exchange>
void worded_for_editor(Exchange exchange) {
    try {
        exchange();
    } catch (const TransferCut& cut) {
        throw Error(transfer_cut_text(cut));
    }
}

// Runs the editor on the machine's screen, the tone first downloaded from
// `location` of the machine's model when one is given.
void edit_on_screen(Machine& machine, Channel channel, std::optional<cz::NamedLocation> location, EditorSetup setup,
                    Hearing& hearing, std::string first_message, bool keep_replaced) {
    const cz::ModelInfo& instrument = machine.model();
    if (location) {
        cz_request_tone(machine, channel.index(), location->location, setup.tone);
        const NamingGround ground = naming_ground(instrument);
        auto named = name_downloaded_tone(instrument, location->location, setup.tone, ground.names, ground.bank);
        // A message already due (no port, nothing heard) is said first.
        if (named && first_message.empty()) {
            first_message = name_source_text(instrument, location->location, *named);
            first_message.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(first_message.front())));
        }
        setup.origin = cz::location_text(instrument, location->location) + " of the " + std::string(instrument.name);
    }
    NameTable names = setup.names;
    ReplacedTones replaced(machine, channel.index(), [] { return lock_collection(patch_file, give_up); }, keep_replaced);
    if (location) replaced.known(location->location, setup.tone);
    setup.overwrite_asks = replaced.write_asks_first();
    EditorModel model(setup);
    if (!first_message.empty()) model.say(first_message);
    EditorActions actions{
        .hear =
            [&](const Tone& tone) {
                hearing.hear(tone, [&](const Tone& heard) {
                    worded_for_editor([&] { audition_tone(machine, channel.index(), heard, hearing.place, names); });
                });
            },
        .write = write_record,
        .send_to_memory =
            [&](const Tone& tone, int location) {
                const auto pp = static_cast<std::uint8_t>(location);
                worded_for_editor([&] {
                    replaced.keep(pp, names);
                    cz_send_tone(machine, channel.index(), pp, tone, names);
                });
                replaced.known(pp, tone);
                CollectionWriter writer = lock_collection(names_file, give_up);
                const MemoryIndex changed[] = {MemoryIndex(cz::memory_position(instrument, pp).value_or(0))};
                save_name_entries(writer, names, changed);
                return replaced.take_kept_clause();
            },
        .hush = [&] { hearing.hush(); },
    };
    run_editor(machine.console, model, actions);
}

}  // namespace

int edit_verb(const EditOptions& options, const Arguments& operands, VerbSurroundings& surroundings) {
    std::optional<RecordIndex> record;
    std::optional<cz::NamedLocation> location;
    if (options.memory) {
        location = memory_operand(cz::model_info(surroundings.instrument), *options.memory);
        if (!operands.empty()) throw UsageError("give a record N or --memory M, not both");
    } else {
        if (operands.empty()) throw UsageError("name the record to edit, or --memory M");
        if (operands.size() > 1) throw UsageError("too many arguments");
        record = record_argument(operands[0]);
    }
    EditorSetup setup;
    setup.send = !options.no_send;
    setup.instrument = surroundings.instrument;
    if (record) {
        setup.tone = stored_tone(*record);
        setup.record = record;
        setup.origin = "record " + std::to_string(record->number());
    }
    load_names(setup.names);
    const Channel channel = stored_channel_or_default();
    const cz::ModelInfo& model = cz::model_info(surroundings.instrument);
    const AuditionPlace place = audition_place(model, options.audition_memory);
    // The bank's tones are edited without an instrument; one from a memory needs it.
    Machine machine = surroundings.connect_full_screen(location ? PortUse::needed : PortUse::if_found);
    try {
        Hearing hearing = prepare_hearing(options.audition, options.audio, place, machine, surroundings, no_port_message);
        // Nothing heard is said once, and nothing is sent to be heard.
        if (!hearing.heard()) setup.send = false;
        edit_on_screen(machine, channel, location, setup, hearing, hearing.status, !options.no_keep);
    } catch (...) {
        surroundings.leave_full_screen();  // so that why it ended is seen
        throw;
    }
    surroundings.leave_full_screen();
    return exit_status::done;
}

}  // namespace czlib::verbs
