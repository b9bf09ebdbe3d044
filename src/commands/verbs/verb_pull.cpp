// czlib pull [CHANNEL]

#include <ostream>

#include "commands/change_lock.h"
#include "commands/downloaded_name.h"
#include "commands/verbs/transfer_each.h"
#include "commands/verbs/verb_arguments.h"
#include "commands/verbs/verb_call.h"
#include "commands/verbs/verb_collection.h"
#include "commands/verbs/verb_records.h"
#include "commands/verbs/verb_text.h"
#include "core/console.h"
#include "core/exit_status.h"
#include "core/shown_name.h"
#include "store/names_file.h"
#include "link/transfer.h"
#include "core/mpu_port.h"
#include "store/channel_file.h"
#include "store/patch_bank.h"

namespace czlib::verbs {

namespace {

Channel channel_to_use(const Arguments& arguments) {
    if (arguments.size() > 1) throw UsageError("too many arguments");
    if (arguments.empty()) return stored_channel_or_default();
    std::optional<Channel> channel = Channel::of_text(arguments[0]);
    if (!channel) throw UsageError(channel_refusal(arguments[0]));
    return *channel;
}

// What a stop of the pull names: a memory by the number typed for it ("memory 21" on the CZ-1, as always), else as reports name it.
std::string pulled_text(const cz::ModelInfo& model, std::uint8_t location) {
    if (cz::location_use(model, location) == cz::LocationUse::memory) return "memory " + cz::location_number(model, location);
    return cz::location_text(model, location);
}

// `tones` followed by emptied slots up to a whole number of banks.
void append_banks(std::vector<Tone>& records, std::vector<Tone>::const_iterator first, std::vector<Tone>::const_iterator last) {
    records.insert(records.end(), first, last);
    const auto count = static_cast<std::size_t>(last - first);
    records.resize(records.size() + (records_per_bank - count % records_per_bank) % records_per_bank);
}

std::int64_t bank_of(RecordIndex record) { return record.index() / records_per_bank + 1; }

// "bank 3 (records 129-144, records 145-192 left as emptied slots)": `count` tones from `first` on, in whole banks.
std::string banks_text(RecordIndex first, std::size_t count) {
    const auto tones = static_cast<std::int64_t>(count);
    const std::int64_t banks = (tones + records_per_bank - 1) / records_per_bank;
    const RecordIndex last = first + (tones - 1), bank_last = first + (banks * records_per_bank - 1);
    std::string text = banks > 1 ? "banks " + std::to_string(bank_of(first)) + "-" + std::to_string(bank_of(bank_last))
                                 : "bank " + std::to_string(bank_of(first));
    text += " of " + std::string(patch_file) + " (" + records_text(first, last);
    if (last < bank_last) text += ", " + records_text(last + 1, bank_last) + " left as emptied slots";
    return text + ")";
}

// How the tones of a model without names were named, said once for the pull on
// a line of its own: "\nThe CZ-101 sends no names: 3 tones named as CZPATCH.NAM
// names their memories, 13 after the model and location."; none for a model with names.
std::string naming_text(const cz::ModelInfo& model, const std::vector<std::optional<DownloadedName>>& named) {
    std::size_t table = 0, bank = 0, location = 0;
    for (const auto& given : named) {
        if (!given) return {};
        (given->from == DownloadedName::From::name_table ? table : given->from == DownloadedName::From::bank ? bank : location)++;
    }
    std::string parts;
    auto add = [&](std::size_t count, const std::string& how) {
        if (count == 0) return;
        parts += (parts.empty() ? count_of(count, "tone") + " named " : ", " + std::to_string(count) + " ") + how;
    };
    add(table, std::string("as ") + names_file + (table == 1 ? " names its memory" : " names their memories"));
    add(bank, "as the records with the same 128 bytes");
    add(location, "after the model and location");
    return "\nThe " + std::string(model.name) + " sends no names: " + parts + ".";
}

}  // namespace

int pull_verb(const PullOptions& options, const Arguments& operands, VerbSurroundings& surroundings) {
    const cz::ModelInfo& model = cz::model_info(surroundings.instrument);
    const Channel channel = channel_to_use(operands);
    if (options.presets && !model.presets) throw Error("the " + std::string(model.name) + " has no presets; nothing was sent");
    if (options.cartridge && !model.cartridge)
        throw Error("the " + std::string(model.name) + " has no cartridge slot; nothing was sent");
    // The memories fill a bank of their own, each at its place on the panel;
    // the presets, when asked for, the banks after it. No other location is asked for.
    std::vector<std::uint8_t> locations = cz::memory_locations_of(model);
    const std::size_t memories = locations.size();
    if (options.presets) {
        const std::vector<std::uint8_t> presets = cz::preset_locations_of(model);
        locations.insert(locations.end(), presets.begin(), presets.end());
    }
    const std::size_t presets = locations.size() - memories;
    if (options.cartridge) {
        const std::vector<std::uint8_t> cartridge = cz::cartridge_locations_of(model);
        locations.insert(locations.end(), cartridge.begin(), cartridge.end());
    }
    const std::size_t cartridge = locations.size() - memories - presets;
    const auto banks_for = [](std::size_t count) { return static_cast<std::uint64_t>((count + records_per_bank - 1) / records_per_bank); };
    const std::uint64_t banks = 1 + banks_for(presets) + banks_for(cartridge);
    // A first look, so that a full bank is refused before any transfer; the
    // bank is decided after the transfer, under the lock.
    const auto records_through = [&](RecordIndex first) { return static_cast<std::uint64_t>(first.index()) + banks * records_per_bank; };
    check_room_for(records_through(next_bank_start(record_count())));
    refuse_unwritable_directory(patch_file, "nothing was downloaded");

    Machine machine = surroundings.connect();
    std::vector<Tone> tones(locations.size());
    std::ostream& err = surroundings.err();
    if (auto stop = transfer_each(surroundings, "Pulling", static_cast<int>(locations.size()), [&](int item) {
            const auto at = static_cast<std::size_t>(item);
            cz_request_tone(machine, channel.index(), locations[at], tones[at]);
        })) {
        err << wrapped("czlib pull: " + stop->text(pulled_text(model, locations[static_cast<std::size_t>(stop->item)])) +
                       (stop->cut ? "\nczlib pull: " : "; ") + "nothing was stored.");
        return stop->status;
    }

    // Storing the bank: a failure here has stored nothing.
    RecordIndex end(0), first(0);  // past the last record, and where the bank starts
    std::vector<std::optional<DownloadedName>> named(tones.size());
    try {
        CollectionWriter writer = lock_for_verb(surroundings, "pull", patch_file, &machine.console);
        // The tones go to the next whole bank as the file is now; emptied slots pad the file to its start.
        const std::uint64_t count = record_count();
        end = RecordIndex(count);
        first = next_bank_start(count);
        check_room_for(records_through(first));
        // A tone without a name is named against the names file and the bank as they are now.
        const NamingGround ground = naming_ground(model);
        for (std::size_t i = 0; i < tones.size(); ++i)
            named[i] = name_downloaded_tone(model, locations[i], tones[i], ground.names, ground.bank);
        std::vector<Tone> records(static_cast<std::size_t>(first - end), Tone{});
        const auto presets_from = tones.begin() + static_cast<long>(memories);
        const auto cartridge_from = presets_from + static_cast<long>(presets);
        append_banks(records, tones.begin(), presets_from);
        append_banks(records, presets_from, cartridge_from);
        append_banks(records, cartridge_from, tones.end());
        write_records(writer, end, records);
    } catch (const Error& failure) {
        const auto* incomplete = dynamic_cast<const ChangeIncomplete*>(&failure);
        const bool stored = incomplete && incomplete->reached == ChangeIncomplete::Reached::file;
        throw Error("the " + count_of(tones.size(), "tone") + " were read" + (stored ? ": " : " but not stored: ") + failure.what());
    }

    const std::int64_t bank = bank_of(first);
    std::ostream& out = surroundings.out();
    const std::string pulled =
        std::to_string(memories) + " tones pulled from the " + std::string(model.name) + " " +
        on_channel_text(channel) + " through " + machine.port.name() + " into " + banks_text(first, memories) +
        (first > end ? ", after " + count_of(static_cast<std::uint64_t>(first - end), "emptied slot") + " to reach the bank" : "") +
        (presets ? ", and its " + count_of(presets, "preset") + " into " + banks_text(first + records_per_bank, presets) : "") +
        (cartridge ? ", and its cartridge's " + count_of(cartridge, "memory", "memories") + " into " +
                         banks_text(first + static_cast<std::int64_t>(records_per_bank * (1 + banks_for(presets))), cartridge)
                   : "");

    // The names file after the bank: its failure leaves the tones stored, and
    // the exit status says the pull is done. It names what the memories hold now, and nothing else.
    NameTable names{};
    std::fill(names.begin(), names.end(), ' ');
    for (std::size_t i = 0; i < memories; ++i) {
        auto name = tone_name(tones[i]);
        std::copy(name.begin(), name.end(), name_entry(names, cz::memory_position(model, locations[i]).value_or(0)).begin());
    }
    try {
        CollectionWriter writer = lock_for_verb(surroundings, "pull", names_file, &machine.console);
        save_names(writer, names);
    } catch (const Error& failure) {
        out << wrapped(pulled + "; " + names_file + " not rebuilt." + naming_text(model, named)) << std::flush;
        err << wrapped("czlib pull: the tones are stored in bank " + std::to_string(bank) + ", but the names were not: " +
                       failure.what());
        return exit_status::done;
    }
    out << wrapped(pulled + "; " + names_file + " rebuilt." + naming_text(model, named));
    return exit_status::done;
}

}  // namespace czlib::verbs
