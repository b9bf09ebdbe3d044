// czlib backup FILE.syx and czlib restore [--yes] FILE.syx: the whole
// instrument, its 64 tones and 64 operation memories, as its own MIDI save
// image.

#include <ostream>

#include "commands/verbs/transfer_each.h"
#include "commands/verbs/verb_call.h"
#include "commands/verbs/verb_collection.h"
#include "commands/verbs/verb_text.h"
#include "core/console.h"
#include "core/exit_status.h"
#include "core/mpu_port.h"
#include "link/transfer.h"
#include "platform/files/files.h"
#include "store/channel_file.h"
#include "store/collection.h"
#include "store/memory_image.h"
#include "store/names_file.h"

namespace czlib::verbs {

namespace {

constexpr int image_items = 2 * memory_locations;  // tones, then operation memories

const std::string& image_file_operand(const Arguments& operands) {
    if (operands.size() != 1) throw UsageError(operands.empty() ? "name the .syx file" : "too many arguments");
    const std::string& file = operands[0];
    refuse_own_file(file);
    return file;
}

// Item i of an image in the order czlib sends it: "tone A1" ... "operation memory 64".
std::string item_text(int item) {
    return item < memory_locations ? "tone " + memory_label(item) : "operation memory " + std::to_string(item - memory_locations + 1);
}

// "tones A1-H8" or "operation memories 1-64": items first to last of one kind.
std::string items_text(int first, int last) {
    if (first == last) return item_text(first);
    if (first < memory_locations) return "tones " + memory_label(first) + "-" + memory_label(last);
    return "operation memories " + std::to_string(first - memory_locations + 1) + "-" +
           std::to_string(last - memory_locations + 1);
}

}  // namespace

int backup_verb(const Arguments& operands, VerbSurroundings& surroundings) {
    const std::string& file = image_file_operand(operands);
    const std::int16_t channel = stored_channel_or_default();
    Machine machine = surroundings.connect();
    std::array<Tone, memory_locations> tones{};
    std::array<OperationMemory, memory_locations> operation_memories{};
    if (auto stop = transfer_each(surroundings, "Backing up", image_items, [&](int item) {
            auto location = static_cast<std::int16_t>(item % memory_locations);
            if (item < memory_locations)
                cz_request_tone(machine, channel, location, tones[static_cast<std::size_t>(location)]);
            else
                cz_request_operation_memory(machine, channel, location, operation_memories[static_cast<std::size_t>(location)]);
        })) {
        surroundings.err() << "czlib backup: " << stop->text(item_text(stop->item)) << (stop->cut ? "\nczlib backup: " : "; ")
                           << "nothing was written.\n";
        return stop->status;
    }
    std::vector<std::uint8_t> image = write_memory_image(tones, operation_memories, channel);
    const bool to_standard_output = file == "-";
    if (to_standard_output)
        write_output(file, image);
    else
        replace_file(file, image);
    // With the image on standard output, the account goes with the other messages.
    (to_standard_output ? surroundings.err() : surroundings.out())
        << "The 64 tones and 64 operation memories of the CZ-1 on MIDI channel " << channel + 1 << " written to "
        << output_name(file) << " (" << image.size()
        << " bytes: tones A1-H8, then operation memories 1-64).\n";
    return exit_status::done;
}

int restore_verb(const RestoreOptions& options, const Arguments& operands, VerbSurroundings& surroundings) {
    const std::string& operand = image_file_operand(operands);
    const std::string file = input_name(operand);
    const bool asked_already = options.yes;
    if (!asked_already && !surroundings.input_is_terminal())
        throw UsageError("restore overwrites the CZ-1's memories: give --yes when there is no terminal to ask on");
    const MemoryImage image = read_memory_image(read_input(operand), file);
    std::vector<int> items;  // what the image holds, in the order it is sent
    for (int i = 0; i < image_items; ++i)
        if (i < memory_locations ? image.tones[static_cast<std::size_t>(i)].has_value()
                                 : image.operation_memories[static_cast<std::size_t>(i - memory_locations)].has_value())
            items.push_back(i);
    if (items.empty()) throw Error(file + " holds no tone and no operation memory; nothing was sent");
    int tone_count = 0;
    for (int i : items) tone_count += i < memory_locations;

    const std::int16_t channel = stored_channel_or_default();
    Machine machine = surroundings.connect();
    std::ostream& err = surroundings.err();
    std::ostream& out = surroundings.out();
    err << wrapped("czlib restore: this overwrites, on the CZ-1 on MIDI channel " + std::to_string(channel + 1) + " through " +
                   machine.port.name() + ", " + count_of(static_cast<std::uint64_t>(tone_count), "tone memory", "tone memories") +
                   " and " + count_of(items.size() - static_cast<std::uint64_t>(tone_count), "operation memory", "operation memories") +
                   " with those of " + file + ".");
    if (!asked_already) {
        err << "Overwrite them? (y/N) " << std::flush;
        int answer = machine.console.read_key().code;
        err << (answer >= ' ' && answer < 127 ? std::string(1, static_cast<char>(answer)) : std::string()) << "\n";
        if (answer != 'y' && answer != 'Y') {
            out << "Nothing was sent.\n";
            return exit_status::done;
        }
    }

    NameTable names{};
    load_names(names);
    const std::optional<TransferStop> stop =
        transfer_each(surroundings, "Restoring", static_cast<int>(items.size()), [&](int index) {
            const int item = items[static_cast<std::size_t>(index)];
            const auto location = static_cast<std::int16_t>(item % memory_locations);
            if (item < memory_locations)
                cz_send_tone(machine, channel, location, *image.tones[static_cast<std::size_t>(location)], names);
            else
                cz_send_operation_memory(machine, channel, location, *image.operation_memories[static_cast<std::size_t>(location)]);
        });
    const std::size_t sent = stop ? static_cast<std::size_t>(stop->item) : items.size();
    const int status = stop ? stop->status : exit_status::done;
    if (stop) err << "czlib restore: " << stop->text(item_text(items[sent])) << "\n";
    std::vector<MemoryIndex> named;  // the memories whose tones went
    for (std::size_t i = 0; i < sent && items[i] < memory_locations; ++i) named.push_back(MemoryIndex(items[i]));
    const bool tones_sent = !named.empty();
    if (tones_sent) {
        CollectionWriter writer = lock_for_verb(surroundings, "restore", names_file, &machine.console);
        save_name_entries(writer, names, named);
    }

    // What went and what did not, as runs of the items in the order sent.
    auto runs = [&](std::size_t from, std::size_t to) {
        std::string text;
        for (std::size_t i = from; i < to;) {
            std::size_t j = i;
            while (j + 1 < to && items[j + 1] == items[j] + 1 && (items[j + 1] < memory_locations) == (items[j] < memory_locations)) ++j;
            text += (text.empty() ? "" : ", ") + items_text(items[i], items[j]);
            i = j + 1;
        }
        return text;
    };
    if (sent == items.size()) {
        out << "Restored " << runs(0, sent) << " of the CZ-1 on MIDI channel " << channel + 1 << " from " << file
            << (tones_sent ? std::string("; ") + names_file + " names the tones" : std::string()) << ".\n";
    } else {
        out << "Sent: " << (sent == 0 ? std::string("nothing") : runs(0, sent)) << ". Not sent, or not confirmed: "
            << runs(sent, items.size()) << ".\n";
    }
    return status;
}

}  // namespace czlib::verbs
