// czlib browse [bank:B]

#include "commands/audition.h"
#include "commands/browse_view.h"
#include "commands/verbs/hearing.h"
#include "commands/verbs/verb_arguments.h"
#include "commands/verbs/verb_call.h"
#include "commands/verbs/verb_text.h"
#include "core/exit_status.h"
#include "core/shown_name.h"
#include "store/channel_file.h"
#include "store/names_file.h"
#include "store/patch_bank.h"

namespace czlib::verbs {

namespace {
constexpr char no_port_status[] = "No MIDI port: nothing is heard; the bank is browsed as it is on disk";
}  // namespace

// The operand, the bank file and the audition place are all checked before the machine is
// connected, so their errors are thrown while there is no full screen to leave.
int browse_verb(const BrowseOptions& options, const Arguments& arguments, VerbSurroundings& surroundings) {
    if (arguments.size() > 1) throw UsageError("too many arguments");
    std::uint64_t first = 0;
    const std::uint64_t count = record_count();
    if (!arguments.empty()) {
        std::optional<std::int32_t> bank = prefixed_number(arguments[0], "bank:");
        if (!bank) throw UsageError("'" + shown_name(arguments[0]) + "' is not a bank: give bank:B, B from 1");
        // Turns the bank number into the index of its first record: bank 1 gives 0, bank 2 gives
        // records_per_bank. The cast comes before the multiplication, so a very large bank number
        // cannot overflow 32 bits.
        first = static_cast<std::uint64_t>(*bank - 1) * records_per_bank;
        // An empty file is let through here, so that it gets the plainer message below whatever
        // bank was asked for.
        if (first >= count && count > 0)
            throw Error("there is no bank " + std::to_string(*bank) + ": " + patch_file + " holds " +
                        count_of(count, "record"));
    }
    if (count == 0) throw Error(std::string(patch_file) + " holds no record to browse");
    const Channel channel = stored_channel_or_default();
    NameTable names{};
    load_names(names);
    const cz::ModelInfo& model = cz::model_info(surroundings.instrument);
    const AuditionPlace place = audition_place(model, options.audition_memory);
    Machine machine = surroundings.connect_full_screen(PortUse::if_found);
    try {
        Hearing hearing = prepare_hearing(options.audition, options.audio, place, machine, surroundings, no_port_status);
        // Stays unset when nothing can be heard. Otherwise its lambda holds references to machine,
        // hearing and names, which must outlive the browsing.
        Audition audition;
        if (hearing.heard())
            audition = [&](const Tone& tone) {
                hearing.hear(tone, [&](const Tone& heard) { audition_tone(machine, channel.index(), heard, hearing.place, names); });
            };
        browse_patch_bank(machine, channel.index(), names, first, audition, {}, hearing.status, hearing.heard_in, !options.no_keep,
                          {[&] { hearing.hush(); }, !hearing.place.heard()});
    } catch (...) {
        surroundings.leave_full_screen();  // so that the failure is seen
        throw;
    }
    // The normal way out; the catch above does the same for a failure in prepare_hearing or while
    // browsing.
    surroundings.leave_full_screen();
    return exit_status::done;
}

}  // namespace czlib::verbs
