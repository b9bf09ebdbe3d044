// czlib backup FILE.syx and czlib restore [--yes] FILE.syx: the whole
// instrument as a save image. On the CZ-1 its 64 tones and 64 operation
// memories, as its own MIDI save image; on a model without names or
// operation memories its memories' tones, in its own messages.

#include <algorithm>
#include <span>
#include <ostream>

#include "commands/change_lock.h"
#include "commands/keep_replaced.h"
#include "commands/names_command.h"
#include "commands/verbs/transfer_each.h"
#include "commands/verbs/verb_call.h"
#include "commands/verbs/verb_collection.h"
#include "commands/verbs/verb_text.h"
#include "core/console.h"
#include "core/exit_status.h"
#include "core/models.h"
#include "core/printable.h"
#include "core/mpu_port.h"
#include "core/wire.h"
#include "link/transfer.h"
#include "platform/files/files.h"
#include "store/channel_file.h"
#include "store/collection.h"
#include "store/memory_image.h"
#include "store/names_file.h"

namespace czlib::verbs {

namespace {

// Both verbs call this first, so a wrong operand count or a refused file ends them before the
// instrument is connected.
const std::string& image_file_operand(const Arguments& operands) {
    if (operands.size() != 1) throw UsageError(operands.empty() ? "name the .syx file" : "too many arguments");
    const std::string& file = operands[0];
    refuse_own_file(file);
    return file;
}

// One thing an image holds: the tone of a memory, or an operation memory.
struct ImageItem {
    bool operation = false;
    std::uint8_t location = 0;  // pp
};

// How many of `items` are tones.
std::uint64_t tones_among(std::span<const ImageItem> items) {
    // The lambda counts what is not an operation memory; callers get the number of those by
    // subtracting from the size.
    return static_cast<std::uint64_t>(std::count_if(items.begin(), items.end(), [](const ImageItem& i) { return !i.operation; }));
}

// What a backup of `model` downloads, in order: its memories' tones, then
// its operation memories where it has them.
std::vector<ImageItem> items_of(const cz::ModelInfo& model) {
    std::vector<ImageItem> items;
    const std::vector<std::uint8_t> locations = cz::memory_locations_of(model);
    // Tones go in as one block ahead of the operation memories, which lets runs_of report each
    // kind as a single run.
    for (std::uint8_t location : locations) items.push_back({false, location});
    if (model.operation_memories)
        for (std::uint8_t location : locations) items.push_back({true, location});
    return items;
}

// "tone A1" (as the model's panel numbers it) or "operation memory 64".
std::string item_text(const cz::ModelInfo& model, const ImageItem& item) {
    // Operation memories are shown from 1, so location 63 reads "operation memory 64"; tones take
    // the model's own panel label.
    return item.operation ? "operation memory " + std::to_string(item.location + 1) : "tone " + cz::location_label(model, item.location);
}

// The items in runs of one kind and consecutive locations, each as "tones
// A1-H8" or "operation memories 1-64".
std::vector<std::string> runs_of(const cz::ModelInfo& model, std::span<const ImageItem> items) {
    std::vector<std::string> runs;
    // Tones at locations 0, 1, 2 and 5 give two runs: from i = 0, j grows to 2 and the run is
    // closed; i = 3 then stands alone as a single item. A change of kind ends a run as well. The
    // items are not sorted here, so they must come in ascending order for neighbours to join.
    for (std::size_t i = 0; i < items.size();) {
        std::size_t j = i;
        while (j + 1 < items.size() && items[j + 1].operation == items[j].operation && items[j + 1].location == items[j].location + 1) ++j;
        if (i == j) {
            runs.push_back(item_text(model, items[i]));
        } else if (items[i].operation) {
            runs.push_back("operation memories " + std::to_string(items[i].location + 1) + "-" + std::to_string(items[j].location + 1));
        } else {
            runs.push_back("tones " + cz::location_label(model, items[i].location) + "-" + cz::location_label(model, items[j].location));
        }
        // j is the last item of the run just written, so the next one starts right after it.
        i = j + 1;
    }
    return runs;
}

std::string joined(const std::vector<std::string>& parts, std::string_view between) {
    std::string text;
    // The separator goes before a part once some text is there, so no parts give an empty string
    // and one part gives no separator.
    for (const std::string& part : parts) text += (text.empty() ? "" : std::string(between)) + part;
    return text;
}

// "a CZ-101 or CZ-1000": the models an image may have been made from.
std::string models_text(const std::vector<cz::Model>& models) {
    // Three models read "a X, Y or Z": the first takes the article, the last takes "or", and those
    // between take a comma. With two, the second is also the last and takes "or".
    std::string text;
    for (std::size_t i = 0; i < models.size(); ++i)
        text += (i == 0 ? "a " : i + 1 == models.size() ? " or " : ", ") + std::string(cz::model_info(models[i]).name);
    return text;
}

// "16 at 0x20-0x2F: CZ-101, CZ-1000; ...": what each model without names keeps.
std::string memories_of_models() {
    std::string text;
    // The block written last. A model is added to that entry only if its block is the same, so
    // models that share a block must follow each other in cz::models(); a model with names in
    // between is skipped and does not break the entry.
    const cz::MemoryBlock* last = nullptr;
    for (const cz::ModelInfo& model : cz::models()) {
        if (model.names) continue;
        const cz::MemoryBlock& block = model.memories;
        if (last && last->first == block.first && last->count == block.count) {
            text += ", " + std::string(model.name);
            continue;
        }
        // The end is inclusive: 16 memories from 0x20 end at 0x20 + 16 - 1 = 0x2F.
        text += (text.empty() ? "" : "; ") + std::to_string(block.count) + " at " + cz::hex_byte(block.first) + "-" +
                cz::hex_byte(static_cast<std::uint8_t>(block.first + block.count - 1)) + ": " + std::string(model.name);
        last = &block;
    }
    return text;
}

// Whether every tone of `image`, made from another model, lands in a memory of
// `model` in the same message: a CZ-101's 16 memories are a CZ-5000's A1-B8.
bool lands_in_memories(const InstrumentImage& image, const cz::ModelInfo& model) {
    // Null for an image with names, which therefore never passes as another model's.
    const auto* unnamed = std::get_if<UnnamedImage>(&image);
    return unnamed && !model.names &&
           std::all_of(unnamed->tones.begin(), unnamed->tones.end(),
                       [&](const auto& entry) { return cz::location_use(model, entry.first) == cz::LocationUse::memory; });
}

// The models `image` was made from, one of them `model` or one whose memories
// all are memories of `model`; otherwise refused, before anything is sent,
// naming both. An image of the models that take the same messages passes.
std::vector<cz::Model> made_from_or_refused(const std::string& file, const InstrumentImage& image, const cz::ModelInfo& model) {
    // The order of the checks matters: an image of this very model passes at once, one of another
    // known model passes only if all its tones land in memories here, and the two errors below
    // then tell an unknown origin from a wrong one.
    std::vector<cz::Model> made_from = models_made_from(image);
    if (std::find(made_from.begin(), made_from.end(), model.model) != made_from.end()) return made_from;
    if (!made_from.empty() && lands_in_memories(image, model)) return made_from;
    if (made_from.empty()) {
        // std::get relies on an image of no known model being an UnnamedImage, and begin() and
        // rbegin() rely on it holding a tone; restore_verb has refused an image without items
        // before it calls this.
        const auto& tones = std::get<UnnamedImage>(image).tones;
        throw Error(file + " holds " + count_of(tones.size(), "tone") + " at " + cz::hex_byte(tones.begin()->first) + "-" +
                    cz::hex_byte(tones.rbegin()->first) + ", the memories of no model (" + memories_of_models() +
                    "); nothing was sent");
    }
    throw Error(file + " was made from " + models_text(made_from) + "; this collection's instrument is a " +
                std::string(model.name) + "; nothing was sent");
}

}  // namespace

// Downloads everything into memory and writes the file only after the last item has arrived, so a
// run stopped halfway leaves a file already there as it was. The same list of items drives the
// download, the message after a stop and the closing account.
int backup_verb(const Arguments& operands, VerbSurroundings& surroundings) {
    const std::string& file = image_file_operand(operands);
    // Checked before the items are downloaded, not after.
    if (file != "-") refuse_unwritable_directory(file, "nothing was downloaded");
    const cz::ModelInfo& model = cz::model_info(surroundings.instrument);
    const Channel channel = stored_channel_or_default();
    Machine machine = surroundings.connect();
    const std::vector<ImageItem> items = items_of(model);
    // The CZ-1's tones with their names and its operation memories; another model's 128 bytes.
    std::array<Tone, memory_locations> tones{};
    // The buffers are indexed by location, not by the position in `items`: tones and operation
    // memories of the same location each go to their own array.
    std::array<OperationMemory, memory_locations> operation_memories{};
    UnnamedImage unnamed;
    if (auto stop = transfer_each(surroundings, "Backing up", static_cast<int>(items.size()), [&](int index) {
            // The index counts through `items`, so on a model with 64 of each kind, index 64 is
            // the operation memory at location 0.
            const ImageItem& item = items[static_cast<std::size_t>(index)];
            if (item.operation) {
                cz_request_operation_memory(machine, channel.index(), item.location, operation_memories[item.location]);
            } else if (model.names) {
                cz_request_tone(machine, channel.index(), item.location, tones[item.location]);
            } else {
                // The request fills a whole Tone, but an UnnamedImage keeps only the first
                // cz101_tone_size bytes of it.
                Tone tone;
                cz_request_tone(machine, channel.index(), item.location, tone);
                std::copy_n(tone.begin(), cz::cz101_tone_size, unnamed.tones[item.location].begin());
            }
        })) {
        // After a cut transfer the second sentence starts on a line of its own with the verb's
        // name; after a signal it follows on the same line.
        surroundings.err() << wrapped("czlib backup: " + stop->text(item_text(model, items[static_cast<std::size_t>(stop->item)])) +
                                      (stop->cut ? "\nczlib backup: " : "; ") + "nothing was written.");
        return stop->status;
    }
    std::vector<std::uint8_t> image =
        model.names ? write_memory_image(tones, operation_memories, channel.index()) : write_unnamed_image(unnamed, channel.index());
    // "-" stands for standard output, where there is no earlier file to replace. The account below
    // must then stay off that stream, or it would be mixed into the image's bytes.
    const bool to_standard_output = file == "-";
    if (to_standard_output)
        write_output(file, image);
    else
        replace_file(file, image);
    const std::uint64_t tone_count = tones_among(items);
    const std::uint64_t operation_count = items.size() - tone_count;
    // With the image on standard output, the account goes with the other messages.
    (to_standard_output ? surroundings.err() : surroundings.out())
        << wrapped("The " + count_of(tone_count, "tone") +
                   (operation_count > 0 ? " and " + count_of(operation_count, "operation memory", "operation memories")
                                        : std::string()) +
                   " of the " + std::string(model.name) + " " + on_channel_text(channel) + " written to " +
                   output_name(file) + " (" + std::to_string(image.size()) + " bytes: " + joined(runs_of(model, items), ", then ") +
                   ").");
    return exit_status::done;
}

// Works in stages, each of which can still end the verb: the image is read and matched to the
// model before connecting, the overwrite is confirmed, the tones about to be lost are kept, and
// only then is the first item sent. The names file is changed last, and only for memories whose
// tones went, so it follows what the instrument holds even after a partial restore.
int restore_verb(const RestoreOptions& options, const Arguments& operands, VerbSurroundings& surroundings) {
    const std::string& operand = image_file_operand(operands);
    // `operand` is what is read, `file` is how messages name it.
    const std::string file = input_name(operand);
    const cz::ModelInfo& model = cz::model_info(surroundings.instrument);
    const bool asked_already = options.yes;
    if (!asked_already && !surroundings.input_is_terminal())
        throw UsageError("restore overwrites the " + std::string(model.name) +
                         "'s memories: give --yes when there is no terminal to ask on");
    // Read in full before connecting, so a file that cannot be read or parsed stops the verb with
    // the instrument untouched.
    const InstrumentImage image = read_instrument_image(read_input(operand), file);
    std::vector<ImageItem> items;  // what the image holds, in the order it is sent
    if (const auto* cz1_image = std::get_if<MemoryImage>(&image)) {
        // The position in the array is the memory's location. An empty entry is skipped, so its
        // memory is not overwritten and a later dereference of a listed item finds a value.
        for (int i = 0; i < memory_locations; ++i)
            if (cz1_image->tones[static_cast<std::size_t>(i)]) items.push_back({false, static_cast<std::uint8_t>(i)});
        // These must follow all the tones: the keeping run takes the first tone_count items as
        // tones, and the list of sent names ends at the first operation memory.
        for (int i = 0; i < memory_locations; ++i)
            if (cz1_image->operation_memories[static_cast<std::size_t>(i)]) items.push_back({true, static_cast<std::uint8_t>(i)});
    } else {
        for (const auto& entry : std::get<UnnamedImage>(image).tones) items.push_back({false, entry.first});
    }
    // The code below also depends on this, since it takes the front and back of `items`.
    if (items.empty()) throw Error(file + " holds no tone and no operation memory; nothing was sent");
    const std::vector<cz::Model> made_from = made_from_or_refused(file, image, model);
    const std::uint64_t tone_count = tones_among(items);
    // Another model's image, into part of this model's memories: where it goes, and what it leaves.
    std::string made_from_text =
        made_from.size() > 1 ? " (made from " + models_text(made_from) + ", which take the same messages)" : std::string();
    std::string where;
    // True only for another model's image that made_from_or_refused let through, which is an
    // UnnamedImage, so `items` holds tones alone.
    if (std::find(made_from.begin(), made_from.end(), model.model) == made_from.end()) {
        const cz::ModelInfo& other = cz::model_info(made_from.front());
        const std::uint8_t first = items.front().location, last = items.back().location;
        const std::string labels = cz::location_label(model, first) + "-" + cz::location_label(model, last);
        where = ", " + labels + ",";
        // Replaces the text set above instead of adding to it; the closing bracket comes after the
        // optional part about untouched memories.
        made_from_text = " (made from " + models_text(made_from) + ", whose memories " + cz::memory_range(other, "-") + " are the " +
                         std::string(model.name) + "'s " + labels;
        // If the last tone goes to B8 and the model has memories beyond it, the text says that
        // those from C1 on stay as they are.
        const std::vector<std::uint8_t> all = cz::memory_locations_of(model);
        if (all.back() > last)
            made_from_text += "; " + cz::location_label(model, static_cast<std::uint8_t>(last + 1)) + "-" +
                              cz::location_label(model, all.back()) + " stay as they are";
        made_from_text += ")";
    }

    // Done ahead of the connection and the questions, so an unwritable directory is reported while
    // nothing has been sent.
    refuse_unwritable_directory();
    const Channel channel = stored_channel_or_default();
    Machine machine = surroundings.connect();
    // Questions, progress and stops go to `err`; what came of the restore goes to `out`, so
    // redirecting the output does not hide the questions.
    std::ostream& err = surroundings.err();
    std::ostream& out = surroundings.out();
    err << wrapped("czlib restore: this overwrites, on the " + std::string(model.name) + " " + on_channel_text(channel) +
                   " through " + machine.port.name() + ", " + count_of(tone_count, "tone memory", "tone memories") + where +
                   (model.operation_memories
                        ? " and " + count_of(items.size() - tone_count, "operation memory", "operation memories")
                        : std::string()) +
                   " with those of " + file + made_from_text + ".");
    if (!asked_already) {
        err << "Overwrite them? (y/N) " << std::flush;
        // A key such as Enter has no printable character and is not echoed. Anything but y or Y
        // counts as no, and declining is not a failure: the status is still `done`.
        int answer = machine.console.read_key().code;
        err << (is_printable(answer) ? std::string(1, static_cast<char>(answer)) : std::string()) << "\n";
        if (answer != 'y' && answer != 'Y') {
            out << "Nothing was sent.\n";
            return exit_status::done;
        }
    }

    // The lock is passed as a function and not taken on this line. The function refers to
    // `machine`, which is declared earlier and so outlives `replaced`.
    ReplacedTones replaced(machine, channel.index(), [&] { return lock_for_verb(surroundings, "restore", patch_file, &machine.console); },
                           !options.no_keep);
    // Asked with the overwrite, once; --yes keeps them unasked, --no-keep does not.
    bool keep = replaced.keeps();
    // A no here gives up only the keeping; the restore itself was agreed to above and goes on.
    if (keep && !asked_already) {
        err << wrapped(replaced.keeping_time_text(static_cast<int>(tone_count)))
            << replaced.whole_instrument_question(static_cast<int>(tone_count)) << std::flush;
        const int answer = machine.console.read_key().code;
        err << (is_printable(answer) ? std::string(1, static_cast<char>(answer)) : std::string()) << "\n";
        keep = answer == 'y' || answer == 'Y';
    }
    // One table serves the whole verb: the keeping reads the old names from it, the sending
    // updates it, and save_name_entries writes from it at the end. It has to be loaded before the
    // keeping starts.
    NameTable names{};
    load_names(names);
    // Kept before the first is sent: a keeping that fails has overwritten nothing.
    if (keep) {
        // Runs over the tones only, which are the first tone_count items, so an index here is also
        // an index into `items`. Operation memories are overwritten without being kept.
        if (auto stop = transfer_each(surroundings, "Keeping", static_cast<int>(tone_count), [&](int index) {
                replaced.keep(items[static_cast<std::size_t>(index)].location, names);
            })) {
            err << wrapped("czlib restore: " + stop->text(item_text(model, items[static_cast<std::size_t>(stop->item)])) +
                           (stop->cut ? "\nczlib restore: " : "; ") + "nothing was sent.");
            // Tones kept before the stop are still reported. The test for empty is needed because
            // substr(1) throws on an empty string; otherwise it drops the first character.
            if (const std::string kept = replaced.kept_sentence(); !kept.empty()) out << wrapped(kept.substr(1));
            return stop->status;
        }
    }
    const std::optional<TransferStop> stop =
        transfer_each(surroundings, "Restoring", static_cast<int>(items.size()), [&](int index) {
            try {
                const ImageItem& item = items[static_cast<std::size_t>(index)];
                // The kind of image decides the message: one with names goes through the tone and
                // operation memory calls, another has its stored bytes sent as they are.
                if (const auto* cz1_image = std::get_if<MemoryImage>(&image)) {
                    if (item.operation)
                        cz_send_operation_memory(machine, channel.index(), item.location, *cz1_image->operation_memories[item.location]);
                    else
                        cz_send_tone(machine, channel.index(), item.location, *cz1_image->tones[item.location], names);
                    return;
                }
                // The bytes as they were backed up; the memory's name is no longer known.
                cz_send_data(machine, channel.index(), cz::take_request_101, item.location, std::get<UnnamedImage>(image).tones.at(item.location));
                // Reached only after the send has returned, so a memory whose transfer was cut
                // keeps its name in the table.
                auto entry = name_entry(names, *cz::memory_position(model, item.location));
                std::fill(entry.begin(), entry.end(), ' ');
            } catch (TransferCut& cut) {
                // The exception is caught by reference, given the list of what went before, and
                // rethrown as the same object, so transfer_each words its message with that list.
                // Stopped at index 3, it names items 0 to 2; at index 0 there is nothing to add.
                if (index > 0) cut.sent_before = joined(runs_of(model, std::span(items).first(static_cast<std::size_t>(index))), ", ");
                throw;
            }
        });
    // The index of the item under way equals the number finished before it: a stop at item 5 means
    // that items 0 to 4 went. `items[sent]` therefore exists whenever there is a stop.
    const std::size_t sent = stop ? static_cast<std::size_t>(stop->item) : items.size();
    const int status = stop ? stop->status : exit_status::done;
    if (stop) err << wrapped("czlib restore: " + stop->text(item_text(model, items[sent])));
    std::vector<MemoryIndex> named;  // the memories whose tones went
    // Ends at the first operation memory or at the first item not sent, whichever comes first;
    // because tones lead the list, no sent tone is missed.
    for (std::size_t i = 0; i < sent && !items[i].operation; ++i) named.push_back(MemoryIndex(*cz::memory_position(model, items[i].location)));
    const bool tones_sent = !named.empty();
    if (const std::string kept = replaced.kept_sentence(); !kept.empty()) out << wrapped(kept.substr(1));
    const std::span<const ImageItem> all(items);
    // The item under way at a stop falls in the second part. The instrument may or may not have
    // taken it, hence "not confirmed".
    const std::string went =
        sent == items.size()
            ? "Restored " + joined(runs_of(model, all), ", ") + " of the " + std::string(model.name) + " " + on_channel_text(channel) +
                  " from " + file
            : "Sent: " + (sent == 0 ? std::string("nothing") : joined(runs_of(model, all.first(sent)), ", ")) +
                  ". Not sent, or not confirmed: " + joined(runs_of(model, all.subspan(sent)), ", ");
    // Also done after a stop, as the memories already overwritten hold other tones than the names
    // file says. If no tone went, the file is neither locked nor written.
    if (tones_sent)
        name_after_send(went, [&] {
            // The lock is taken only now, for the names file, and not held through the transfer.
            CollectionWriter writer = lock_for_verb(surroundings, "restore", names_file, &machine.console);
            save_name_entries(writer, names, named);
        }, "them");

    if (sent == items.size()) {
        // The sentence about names is added only when tones went; an image of operation memories
        // alone leaves the names file as it was.
        const std::string naming = model.names ? std::string("; ") + names_file + " names the tones"
                                               : std::string("; ") + names_file + " no longer names them: the image holds no names";
        out << wrapped(went + (tones_sent ? naming : std::string()) + ".");
    } else {
        out << wrapped(went + ".");
    }
    // A stopped restore returns the stop's status even though its names were saved.
    return status;
}

}  // namespace czlib::verbs
