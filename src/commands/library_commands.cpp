#include "commands/library_commands.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "commands/change_lock.h"
#include "commands/keep_replaced.h"
#include "commands/pickers.h"
#include "link/transfer.h"
#include "core/console.h"
#include "core/errors.h"
#include "core/models.h"
#include "core/numbering.h"
#include "ui/console_routines.h"
#include "store/library.h"
#include "store/names_file.h"
#include "store/patch_bank.h"

namespace czlib {

namespace {

constexpr std::int16_t highest_record_typed = 2048;
// A memory of `model` as its panel numbers it: "5", "A5".
std::string memory_number(const cz::ModelInfo& model, MemoryIndex memory) {
    return cz::location_number(model, static_cast<std::uint8_t>(model.memories.first + memory.index()));
}

// Memories in ascending order, as `model` numbers them: "3-5, 9, 12".
std::string memory_list(const std::vector<MemoryIndex>& memories, const cz::ModelInfo& model = cz::model_info(cz::Model::cz1)) {
    std::string text;
    auto number = [&](MemoryIndex memory) { return memory_number(model, memory); };
    for (std::size_t i = 0; i < memories.size();) {
        std::size_t j = i;
        while (j + 1 < memories.size() && memories[j + 1] == memories[j] + 1) ++j;
        text += (text.empty() ? "" : ", ") + number(memories[i]) + (j > i ? "-" + number(memories[j]) : "");
        i = j + 1;
    }
    return text;
}

std::string memories_text(const std::vector<MemoryIndex>& memories, const cz::ModelInfo& model = cz::model_info(cz::Model::cz1)) {
    return (memories.size() == 1 ? "memory " : "memories ") + memory_list(memories, model);
}

// "Entries 17-64 are skipped: the CZ-101 has 16 memories.", for the library
// entries naming a record beyond the model's memories; empty when none does.
std::string beyond_memories_text(const Library& entries, const cz::ModelInfo& model) {
    std::vector<MemoryIndex> beyond;
    for (int entry = model.memories.count; entry < memory_locations; ++entry)
        if (entries[static_cast<std::size_t>(entry)] != 0) beyond.push_back(MemoryIndex(entry));
    if (beyond.empty()) return {};
    const std::string reason = " skipped: the " + std::string(model.name) + " has " + std::to_string(model.memories.count) + " memories.";
    std::string text = (beyond.size() == 1 ? "Entry " : "Entries ") + memory_list(beyond) + (beyond.size() == 1 ? " is" : " are") + reason;
    // One row: entries scattered too widely to list are said together.
    if (text.size() > ScreenBuffer::columns)
        text = "The entries after " + std::to_string(model.memories.count) + " are" + reason;
    return text;
}

// What a library send did, memory by memory, and its account.
struct SendAccount {
    // Memories left out for the same reason and record: "record 130 is an emptied slot".
    struct LeftOut {
        std::string reason;
        std::vector<MemoryIndex> memories;
    };
    const cz::ModelInfo* model = &cz::model_info(cz::Model::cz1);  // whose panel numbers the memories
    int sent = 0;
    std::vector<LeftOut> left_out;  // in the order of their first memory
    std::optional<MemoryIndex> stopped_at;  // the memory whose send failed
    std::string stop_cause;
    std::vector<MemoryIndex> not_sent;  // the stopped one and every later one with an entry
    std::vector<MemoryIndex> named;  // the memories sent to, whose names changed

    void stop(MemoryIndex memory, const std::string& cause) {
        stopped_at = memory;
        stop_cause = cause;
        not_sent.push_back(memory);
    }

    void leave_out(MemoryIndex memory, const std::string& reason) {
        auto same = std::find_if(left_out.begin(), left_out.end(), [&](const LeftOut& l) { return l.reason == reason; });
        if (same == left_out.end())
            left_out.push_back({reason, {memory}});
        else
            same->memories.push_back(memory);
    }

    // "Sent 61 tones. Memories 2, 9: record 130 is an emptied slot; memory 12: no record 400."
    std::string text() const {
        std::string text = "Sent " + std::to_string(sent) + (sent == 1 ? " tone." : " tones.");
        for (std::size_t i = 0; i < left_out.size(); ++i) {
            std::string memories = memories_text(left_out[i].memories, *model);
            if (i == 0) memories[0] = 'M';
            text += (i == 0 ? " " : "; ") + memories + ": " + left_out[i].reason + (i + 1 == left_out.size() ? "." : "");
        }
        if (stopped_at)
            text += " " + stop_cause + " at memory " + memory_number(*model, *stopped_at) + "; not sent: " +
                    memories_text(not_sent, *model) + ".";
        return text;
    }
};

std::string stop_cause_of(TransferCut::Cause cause, const cz::ModelInfo& model) {
    const std::string instrument = "The " + std::string(model.name);
    switch (cause) {
    case TransferCut::Cause::key_press: return "Cut short by a key";
    case TransferCut::Cause::port_failure:
    case TransferCut::Cause::stepwise_through_usb: return "MIDI port failed";
    case TransferCut::Cause::risky_form_declined: return "Not agreed to";
    case TransferCut::Cause::named_answer: return "The instrument answered as a CZ-1";
    case TransferCut::Cause::bad_answer: return instrument + "'s answer was garbled";
    case TransferCut::Cause::no_answer: return instrument + " did not answer";
    }
    return "Failed";  // not reached: every cause is named above
}

}  // namespace

std::string record_uses_text(const std::vector<RecordUse>& uses) {
    std::string text;
    for (std::size_t i = 0; i < uses.size(); ++i) {
        text += i == 0 ? "" : i + 1 == uses.size() ? " and " : ", ";
        text += "library " + std::to_string(uses[i].library + 1) + " (" + memories_text(uses[i].memories) + ")";
    }
    return text;
}

void send_library_command(Machine& machine, std::int16_t channel, NameTable& names) {
    Console& console = machine.console;
    std::int16_t library = choose_library(console);
    if (library == 0) return;
    show_library(console, library - 1);  // the library being sent, whichever one was on the screen
    Library entries = read_library(library - 1);
    const cz::ModelInfo& model = machine.model();

    SendAccount account;
    account.model = &model;
    std::exception_ptr failure;
    const std::vector<std::uint8_t> locations = cz::memory_locations_of(model);
    refuse_unwritable_directory();
    // Asked once for the whole library: the tones it replaces are read first.
    int replacing = 0;
    for (int position = 0; position < static_cast<int>(locations.size()) && position < memory_locations; ++position)
        if (entries[static_cast<std::size_t>(position)] != 0) ++replacing;
    ReplacedTones replaced(machine, channel, [&] { return lock_for_change(console, patch_file); });
    bool keep = false;
    if (replaced.keeps() && replacing > 0) {
        show_message(console, replaced.keeping_time_text(replacing) + " " + replaced.whole_instrument_question(replacing));
        keep = read_yes(console);
    }
    // Said before anything is sent: the model has no memory for them.
    const std::string beyond = beyond_memories_text(entries, model);
    if (!beyond.empty()) show_message(console, beyond);
    for (int position = 0; position < static_cast<int>(locations.size()) && position < memory_locations; ++position) {
        const MemoryIndex memory(position);
        std::int16_t entry = entries[static_cast<std::size_t>(position)];
        if (entry == 0) continue;
        if (account.stopped_at) {
            account.not_sent.push_back(memory);
            continue;
        }
        try {
            std::optional<Tone> tone = read_patch(RecordIndex::from_number(entry));
            if (!tone) {
                account.leave_out(memory, "no record " + std::to_string(entry));
                continue;
            }
            // An emptied slot is no tone: sent, it would blank the memory.
            if (is_emptied_slot(*tone)) {
                account.leave_out(memory, "record " + std::to_string(entry) + " is an emptied slot");
                continue;
            }
            const std::uint8_t location = locations[static_cast<std::size_t>(position)];
            if (keep) replaced.keep(location, names);
            cz_send_tone(machine, channel, location, *tone, names);
            ++account.sent;
            account.named.push_back(memory);
        } catch (const TransferCut& cut) {
            account.stop(memory, stop_cause_of(cut.cause, model));
            // A key press is the user's own doing; any other failure is shown
            // once more with its reason after the account.
            if (cut.cause != TransferCut::Cause::key_press) failure = std::current_exception();
            // Keys typed after the one that cut the send were meant for it, not for the prompts after it.
            else drop_typed_ahead(console);
        } catch (const FileError&) {
            account.stop(memory, "Disk failed");
            failure = std::current_exception();
        } catch (const Error&) {
            account.stop(memory, "Failed");
            failure = std::current_exception();
        }
    }
    // The names file follows what was sent, even when the send stopped part way.
    if (!account.named.empty()) {
        try {
            save_name_entries(lock_for_change(console, names_file), names, account.named);
        } catch (const FileError&) {
            if (!failure) failure = std::current_exception();
        }
    }
    show_notice(console, (beyond.empty() ? "" : beyond + " ") + account.text() + replaced.kept_sentence());
    if (failure) std::rethrow_exception(failure);
}

std::string edit_library_command(Console& console) {
    std::int16_t library = choose_library(console);
    if (library == 0) return {};
    Library entries = read_library(library - 1);
    std::string report;  // of the last change, below the next prompt
    for (;;) {
        show_library(console, library - 1);
        clear_prompt_with_note(console, report);
        console.print("What library patch do you want to change (1-64) or (0) to quit : ");
        std::int16_t location = read_number(console, 0, memory_locations, band_note_row());
        if (location == 0) return report;
        clear_prompt(console);
        console.print("What patch number do you want to change it to : ");
        // Only a record the bank holds (0: none), the range said when refused.
        const auto held = static_cast<std::int16_t>(std::min<std::uint64_t>(record_count(), highest_record_typed));
        const std::optional<std::int16_t> typed = read_value(console, 0, held);
        if (!typed) continue;  // Esc: back to the memory, the entry as it was
        const std::int16_t record = *typed;
        // The one entry changes in the library as it is now: another czlib
        // may have changed other entries while this prompt waited.
        CollectionWriter writer = lock_for_change(console, library_file);
        entries = read_library(library - 1);
        entries[static_cast<std::size_t>(MemoryIndex::from_number(location).index())] = record;
        write_library(writer, library - 1, entries);
        report = "Library " + std::to_string(library) + ", " + memory_text(MemoryIndex::from_number(location).index()) + ": " +
                 (record == 0 ? std::string("no record") : "record " + std::to_string(record)) + "; " + library_backup_file +
                 " holds it as it was.";
    }
}

std::string set_library_command(Console& console) {
    console.print("\nWhat disk bank do you want to use (1-64) or (0) to quit : ");
    // Only a bank that holds a record, the range said when refused.
    const auto banks_held = static_cast<std::int16_t>(std::min<std::uint64_t>((record_count() + records_per_bank - 1) / records_per_bank, 64));
    std::int16_t bank = read_number(console, 0, banks_held);
    if (bank == 0) return {};
    std::int16_t library = choose_library(console);
    if (library == 0) return {};
    Library entries{};
    for (int i = 0; i < memory_locations; ++i)
        entries[i] = static_cast<std::int16_t>((bank - 1) * records_per_bank + i + 1);
    CollectionWriter writer = lock_for_change(console, library_file);
    write_library(writer, library - 1, entries);
    return "Library " + std::to_string(library) + " now holds disk bank " + std::to_string(bank) + " (records " +
           std::to_string(entries.front()) + "-" + std::to_string(entries.back()) + "); " + library_backup_file +
           " holds the libraries as they were.";
}

}  // namespace czlib
