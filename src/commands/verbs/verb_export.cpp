// czlib export [--model=cz1|cz101 [--convert] [--verbose]] FILE.syx WHAT

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <ostream>

#include "commands/verbs/verb_arguments.h"
#include "commands/verbs/verb_call.h"
#include "commands/verbs/verb_collection.h"
#include "commands/verbs/verb_text.h"
#include "core/cz_models.h"
#include "core/shown_name.h"
#include "params/cz101_tone.h"
#include "core/exit_status.h"
#include "store/names_file.h"
#include "platform/files/files.h"
#include "store/channel_file.h"
#include "store/collection.h"
#include "store/library.h"
#include "store/patch_bank.h"
#include "core/wire.h"
#include "store/syx.h"

namespace czlib::verbs {

namespace {

using Model = ExportModel;

// One record to write, and the memory location its message is addressed to.
struct Entry {
    RecordIndex record;
    std::uint8_t location;
};

// What select() makes of the WHAT argument before any tone is read. Its entries already lie within
// the record count, but emptied slots are still among them, since only reading the tone shows
// those. The counters serve the account at the end.
struct Selection {
    std::string what;  // as the summary names it
    std::vector<Entry> entries;
    // Set only for a bare record number: "5" goes to the edit buffer, while the range "5-5" is
    // addressed to the first memory like a longer range.
    bool single = false;
    std::uint64_t past_the_end = 0;  // records of a bank that the file does not reach
    std::uint64_t unassigned = 0;    // library entries of 0
    std::vector<std::string> dangling;  // library entries naming no record, as choice 5 skips them
    bool memories_again = false;        // a range longer than the memories: they are taken again from the first
};

// A record whose CZ-1-only high nibbles are set: where, and what they held.
struct Cz1Nibbles {
    RecordIndex record;
    std::vector<std::size_t> bytes;
    // Runs parallel to `bytes`: held[i] is the value found at bytes[i], kept so that the account
    // can show it before and after clearing.
    std::vector<std::uint8_t> held;  // the bytes as the bank holds them
};

// The records that hold CZ-1 nibbles: the first few (every one when `verbose`)
// and how many, so that a bank of 32,767 such records keeps no more than those.
struct Cz1NibbleRecords {
    static constexpr std::size_t named = 5;
    bool verbose = false;
    std::vector<Cz1Nibbles> first;
    std::uint64_t count = 0;

    void add(RecordIndex record, const Tone& tone, const std::vector<std::size_t>& bytes) {
        // The count goes up on each call, kept or not, so count++ has to stay the first operand.
        // The test sees the old value: calls one to five are kept, the sixth is only counted
        // unless `verbose` is set.
        if (count++ >= named && !verbose) return;
        Cz1Nibbles found{record, bytes, {}};
        for (std::size_t byte : bytes) found.held.push_back(tone[byte]);
        first.push_back(std::move(found));
    }
    std::string more_text(const std::string& after) const {
        // With 12 records counted and 5 kept this speaks of 7. The subtraction is unsigned, and
        // holds because `first` grows only in calls that also raise the count.
        return count_of(count - first.size(), "record") + " more" + after + " (--verbose names every one)";
    }
};

std::string byte_list(const std::vector<std::size_t>& bytes) {
    // One byte reads "byte 20", several read "bytes 20, 22". An empty list would leave a bare
    // "bytes ", but export_verb records a tone only when it has at least one such byte.
    std::string text = bytes.size() == 1 ? "byte " : "bytes ";
    for (std::size_t i = 0; i < bytes.size(); ++i) text += (i ? ", " : "") + std::to_string(bytes[i]);
    return text;
}

std::string high_nibbles_of(const std::vector<std::size_t>& bytes) {
    return (bytes.size() == 1 ? "high nibble of " : "high nibbles of ") + byte_list(bytes);
}

std::string hex_byte(unsigned value) {
    // The mask keeps the text to two digits, so it fits the buffer with its closing zero.
    char text[4];
    std::snprintf(text, sizeof text, "%02X", value & 0xFF);
    return text;
}

std::string holds(std::uint64_t count) { return std::string(patch_file) + " holds " + count_of(count, "record"); }

// Records `first` to `last` for memories in order from `first_memory`, from
// the first again after each `memories`.
Selection records_from(std::int32_t first, std::int32_t last, std::uint64_t count, std::uint8_t first_memory = 0,
                       int memories = memory_locations) {
    // Checking `last` is enough, as the callers give a `first` that is no greater.
    if (static_cast<std::uint64_t>(last) > count)
        throw Error("there is no record " + std::to_string(last) + ": " + holds(count) + "; nothing was written");
    Selection selection;
    selection.what = records_text(RecordIndex::from_number(first), RecordIndex::from_number(last));
    selection.entries.reserve(static_cast<std::size_t>(last - first + 1));
    // The address depends on the position in the range, not on the record's number. With 16
    // memories, records 10-30 put record 10 in the first memory, record 25 in the sixteenth and
    // record 26 in the first again.
    for (std::int32_t record = first; record <= last; ++record)
        selection.entries.push_back({RecordIndex::from_number(record), static_cast<std::uint8_t>(first_memory + (record - first) % memories)});
    // The difference is one less than the number of records: with 64 memories, 1-64 gives 63 and
    // fits, 1-65 gives 64 and starts over.
    selection.memories_again = last - first >= memories;
    return selection;
}

Selection bank_selection(std::int32_t bank, std::uint64_t count) {
    // Widened before the multiplication, so that a very large bank number cannot overflow 32 bits
    // and slip past the check below.
    std::uint64_t first = static_cast<std::uint64_t>(bank - 1) * records_per_bank + 1;
    if (first > count) throw Error("there is no bank " + std::to_string(bank) + ": " + holds(count) + "; nothing was written");
    Selection selection;
    selection.what = "bank " + std::to_string(bank);
    for (int location = 0; location < records_per_bank; ++location) {
        std::uint64_t record = first + location;
        // A bank that is only partly there is still exported. With 64 records to a bank and 100 in
        // the file, bank 2 starts at record 65, gives 36 entries and counts 28 past the end.
        if (record > count)
            ++selection.past_the_end;
        else
            selection.entries.push_back({RecordIndex::from_number(record), static_cast<std::uint8_t>(location)});
    }
    return selection;
}

Selection library_selection(std::int32_t number, std::uint64_t count) {
    Library library = read_library(number - 1);
    Selection selection;
    selection.what = "library " + std::to_string(number);
    // Each entry keeps its own place in the library as its address, so a skipped one leaves a gap
    // and does not move those after it.
    for (int location = 0; location < memory_locations; ++location) {
        std::int16_t record = library[static_cast<std::size_t>(location)];
        if (record == 0) {
            ++selection.unassigned;
        } else if (record < 0 || static_cast<std::uint64_t>(record) > count) {
            // A negative number or one beyond the bank does not stop the export: the text is shown
            // as a warning by export_verb and the other entries are still written.
            selection.dangling.push_back("memory " + std::to_string(location + 1) + " names record " + std::to_string(record) +
                                         ", but " + holds(count));
        } else {
            selection.entries.push_back({RecordIndex::from_number(record), static_cast<std::uint8_t>(location)});
        }
    }
    return selection;
}

// What `what` selects; a memory image for the CZ-101 family goes to its 16
// internal memories, so it holds 16 records at most.
Selection select(const std::string& what, std::uint64_t count, Model model) {
    const bool whole_memory = prefixed_number(what, "bank:") || prefixed_number(what, "lib:");
    if (model == Model::cz101 && whole_memory)
        throw UsageError("bank:B and lib:L fill 64 memories, and the CZ-101 family has 16: give a range of at most 16 "
                         "records for its internal memories 1-16");
    if (auto bank = prefixed_number(what, "bank:")) return bank_selection(*bank, count);
    if (auto library = prefixed_number(what, "lib:")) {
        if (*library > libraries_offered) throw UsageError("libraries are numbered 1 to 64, not " + std::to_string(*library));
        return library_selection(*library, count);
    }
    // A range of one record gives the existence check and the summary's wording; its only entry is
    // then readdressed from a memory to the edit buffer.
    if (auto record = positive_number(what)) {
        Selection selection = records_from(*record, *record, count);
        selection.single = true;
        selection.entries.front().location = cz::edit_buffer;
        return selection;
    }
    const std::uint8_t first_memory = model == Model::cz101 ? cz::cz101_internal_first : 0;
    const int memories = model == Model::cz101 ? cz::cz101_internal_memories : memory_locations;
    if (what == "all") {
        // Refused here because records_from would let an empty bank through: its check would
        // compare 0 with 0.
        if (count == 0) throw Error(holds(0) + "; nothing was written");
        return records_from(1, static_cast<std::int32_t>(count), count, first_memory, memories);
    }
    std::size_t dash = what.find('-');
    if (dash != std::string::npos) {
        auto first = positive_number(std::string_view(what).substr(0, dash));
        auto last = positive_number(std::string_view(what).substr(dash + 1));
        // A range that runs backwards, such as 9-3, falls through to the usage error below. One
        // that runs past the bank is refused by records_from instead.
        if (first && last && *first <= *last) return records_from(*first, *last, count, first_memory, memories);
    }
    throw UsageError("'" + shown_name(what) + "' is not a record N, a range FIRST-LAST, all, bank:B or lib:L");
}

}  // namespace

// The match is exact, so "CZ1" and "cz1000" are both refused.
ExportModel export_model(std::string_view name) {
    if (name == "cz1") return Model::cz1;
    if (name == "cz101") return Model::cz101;
    throw UsageError("--model takes cz1 or cz101 (for the CZ-101, 1000, 3000 and 5000), not '" + shown_name(name) + "'");
}

// Builds all the messages in memory and hands them to write_output in one go, so that an error
// raised before that call leaves the target as it was.
int export_verb(const ExportOptions& options, const Arguments& arguments, VerbSurroundings& surroundings) {
    if (arguments.size() != 2) throw UsageError("give the file to write and what to write into it");
    const std::string& target = arguments[0];
    refuse_own_file(target);
    const std::uint64_t count = record_count();
    const Model model = options.model;
    Selection selection = select(arguments[1], count, model);
    const Channel channel = stored_channel_or_default();

    // Both options matter only to the CZ-1 nibble handling, which runs for cz101 alone. With cz1
    // they would be ignored without a word, so they are refused.
    if (options.convert && model != Model::cz101) throw UsageError("--convert goes with --model=cz101");
    if (options.verbose && model != Model::cz101) throw UsageError("--verbose goes with --model=cz101");

    std::vector<std::uint8_t> file;
    std::uint64_t emptied = 0, written = 0;
    // One run fills at most one of these, as --convert decides which.
    Cz1NibbleRecords unplayable, converted;
    unplayable.verbose = converted.verbose = options.verbose;
    // The records are read a bank at a time, as the selection comes to them:
    // what is held is the file written and one bank, whatever the bank file holds.
    std::vector<Tone> piece;
    // No bank has this number, so the first record asked for causes a read.
    int piece_bank = -1;
    // The reference points into `piece` and lasts only until a record of another bank is asked
    // for. With 64 records to a bank, index 130 is slot 2 of bank index 2. A library that jumps
    // between banks reads a bank again each time it returns to it.
    const auto record_at = [&](RecordIndex record) -> const Tone& {
        const int bank = static_cast<int>(record.index() / records_per_bank);
        if (bank != piece_bank) {
            piece = read_bank(bank);
            piece_bank = bank;
        }
        return piece.at(static_cast<std::size_t>(record.index() % records_per_bank));
    };
    // An upper bound, since emptied slots add no message.
    file.reserve(selection.entries.size() * (model == Model::cz101 ? cz::cz101_message.total() : cz::tone_message.total()));
    for (const Entry& entry : selection.entries) {
        const Tone& tone = record_at(entry.record);
        // The addresses were fixed at selection, so leaving out a slot does not shift the tones
        // after it.
        if (is_emptied_slot(tone)) {
            ++emptied;
            continue;
        }
        if (model == Model::cz101) {
            const std::vector<std::size_t> nibbles = cz::cz1_only_nibbles_set(tone);
            // Taken from the tone as the bank holds it, before any conversion, so that the account
            // can show the old values.
            if (!nibbles.empty()) (options.convert ? converted : unplayable).add(entry.record, tone, nibbles);
            cz::append_cz101_message(file, options.convert ? cz::cz101_converted(tone) : cz::cz101_from_tone(tone), channel.index(),
                                     entry.location);
        } else {
            cz::append_tone_message(file, tone, channel.index(), entry.location);
        }
        ++written;
    }
    std::ostream& err = surroundings.err();
    // One record is said whole; more are counted, the first few named.
    const std::string unplayable_why = "which the CZ-101 family does not play as meant (an envelope with a velocity does not end "
                                       "there); written as they are: export with --convert to clear them";
    std::string notes;
    if (unplayable.count == 1) {
        notes = "czlib export: record " + std::to_string(unplayable.first[0].record.number()) +
                " holds CZ-1 line levels or velocities (" + high_nibbles_of(unplayable.first[0].bytes) + "), " + unplayable_why + "\n";
    } else if (unplayable.count > 1) {
        notes = "czlib export: " + count_of(unplayable.count, "record") + " hold CZ-1 line levels or velocities, " + unplayable_why + "\n";
        for (const Cz1Nibbles& record : unplayable.first)
            notes += "czlib export: record " + std::to_string(record.record.number()) + ": " + high_nibbles_of(record.bytes) + "\n";
        // With --verbose every record is kept, so the two numbers are equal and this line is not
        // added.
        if (unplayable.count > unplayable.first.size()) notes += "czlib export: and " + unplayable.more_text("") + "\n";
    }
    if (!notes.empty()) err << wrapped(notes);
    for (const std::string& dangling : selection.dangling)
        err << wrapped("czlib export: " + selection.what + ": " + dangling + "; left out");
    // Comes after the warnings, so that the reasons for left-out library entries are seen first,
    // and before write_output, so that no empty file is made.
    if (written == 0) throw Error(selection.what + " holds no tone to write; nothing was written");
    write_output(target, file);

    // With the tones on standard output, the account goes with the other messages.
    std::ostream& out = target == "-" ? surroundings.err() : surroundings.out();
    std::string account =
        count_of(written, "tone") + " of " + selection.what + " written to " + output_name(target) +
        (model != Model::cz101 ? ""
         : options.convert     ? " for the CZ-101 family (names left out, CZ-1 line levels and velocities cleared)"
                               : " for the CZ-101 family (names left out)") +
        " " + on_channel_text(channel) +
        (selection.single ? ", for the edit buffer" : model == Model::cz101 ? ", for internal memories in order" : ", for memories in order") +
        (selection.memories_again ? model == Model::cz101 ? " (1-16, then 1 again)" : " (1-64, then 1 again)" : "");
    // Gathers only the reasons that occurred, so that the account joins them with commas and says
    // nothing of the others.
    std::vector<std::string> left_out;
    if (emptied) left_out.push_back(count_of(emptied, "emptied slot"));
    if (selection.past_the_end) left_out.push_back(count_of(selection.past_the_end, "record") + " past the end of the bank file");
    if (selection.unassigned) left_out.push_back(count_of(selection.unassigned, "library entry", "library entries") + " of 0");
    if (!selection.dangling.empty())
        left_out.push_back(count_of(selection.dangling.size(), "library entry", "library entries") + " naming no record");
    for (std::size_t i = 0; i < left_out.size(); ++i) account += (i == 0 ? "; left out: " : ", ") + left_out[i];
    out << wrapped(account + ".");
    for (const Cz1Nibbles& record : converted.first) {
        std::string change = "Record " + std::to_string(record.record.number()) + ": cleared the CZ-1 " +
                             high_nibbles_of(record.bytes) + " (";
        for (std::size_t i = 0; i < record.held.size(); ++i) change += (i ? " " : "") + hex_byte(record.held[i]);
        change += " became";
        // Worked out from the held byte, not read back from the message: clearing the high nibble
        // turns 5A into 0A. The new values follow in the same order as the old ones.
        for (std::uint8_t held : record.held) change += " " + hex_byte(held & 0x0F);
        out << wrapped(change + ").");
    }
    if (converted.count > converted.first.size()) out << wrapped("And " + converted.more_text(", cleared as these") + ".");
    return exit_status::done;
}

}  // namespace czlib::verbs
