/*
 * Draws the lists of disk records, libraries and instrument memories, and asks the user to choose
 * from them. The record and library choosers show a first page, then loop: a number ends the
 * choice, while 0 leads to a second question that shows another page or, with another 0, quits.
 * Memory choices are typed as labels and checked against the model and the intended use. Quitting
 * gives 0 from the numbered choosers and an empty optional from the memory ones.
 */
#include "commands/pickers.h"

#include <algorithm>
#include <cctype>
#include <variant>
#include <string>
#include <string_view>

#include "core/console.h"
#include "core/errors.h"
#include "core/screen_buffer.h"
#include "store/library.h"
#include "store/patch_bank.h"
#include "ui/console_routines.h"

namespace czlib {

namespace {

// The cap comes before the cast: 40000 records give 32767, where a bare cast to 16 bits would give
// a negative number.
std::int16_t records_offered(std::uint64_t records) {
    return static_cast<std::int16_t>(std::min<std::uint64_t>(records, most_records_offered));
}

// Names are data: a control byte among them shows as a glyph and never moves the cursor.
void print_name(Console& console, std::span<const std::uint8_t, name_length> name) {
    console.print_glyphs(std::string_view(reinterpret_cast<const char*>(name.data()), name.size()));
}

}  // namespace

// Returns the file's length in bytes. Callers divide by tone_size, which drops a partial record at
// the end.
std::uint64_t show_bank(Console& console, int bank_index) {
    console.clear_screen();
    std::uint64_t length = patch_file_length();
    std::vector<Tone> bank = read_bank(bank_index);
    console.printf("List of Patches on Disk from Bank #%d:", bank_index + 1);
    for (int i = 0; i < records_per_bank; ++i) {
        grid_label(console, i, bank_index * records_per_bank);
        // Past the end of the file a cell keeps its label but gets no name, since `bank` holds
        // only the records that were read.
        if (static_cast<std::size_t>(i) < bank.size()) print_name(console, tone_name(bank[static_cast<std::size_t>(i)]));
    }
    return length;
}

// Returns the record number, or 0 when the user quits. `records_listed` follows the latest bank
// shown and never includes the extra number for a new record, so a caller can recognise a new one
// as chosen > listed.
std::int16_t choose_disk_patch(Console& console, bool allow_new, std::uint64_t* records_listed) {
    std::uint64_t records = show_bank(console, 0) / tone_size;
    if (records_listed) *records_listed = records;
    // With 10 records on file the prompt offers 1-11, and 11 means a new record.
    if (allow_new) ++records;
    std::int16_t record = 0;
    std::int16_t bank = 0;
    do {
        clear_prompt(console);
        std::int16_t offered = records_offered(records);
        console.printf("Choose a CZ patch to use (1-%d) or (0) to change disk banks or quit : ", offered);
        record = read_number(console, 0, offered);
        if (record == 0) {
            clear_prompt(console);
            console.print("Choose which disk bank to look at (1-32) or (0) to quit : ");
            bank = read_number(console, 0, banks_offered);
            // Once a bank has been chosen only existing records are offered.
            if (bank != 0) {
                records = show_bank(console, bank - 1) / tone_size;
                if (records_listed) *records_listed = records;
            }
        }
    } while (record == 0 && bank != 0);
    return record;
}

// Turns an absent record into an Error, so callers can use the returned tone without testing it.
Tone read_chosen_record(RecordIndex record) {
    std::optional<Tone> tone = read_patch(record);
    if (!tone) throw Error(std::string(patch_file) + " holds no whole record " + std::to_string(record.number()));
    return *tone;
}

void refuse_emptied_slot(RecordIndex record, const Tone& tone) {
    if (is_emptied_slot(tone)) throw Error("record " + std::to_string(record.number()) + " is an emptied slot: it holds no tone");
}

void show_library(Console& console, int index) {
    console.clear_screen();
    Library entries = read_library(index);
    console.printf("Library #%d:", index + 1);
    for (int i = 0; i < memory_locations; ++i) {
        grid_label(console, i, 0);
        const std::string number = std::to_string(entries[i]);
        console.print(number);
        // Zero and negative entries show just their number, with no record looked up.
        if (entries[i] <= 0) continue;
        // The record's name beside its number, as much as the cell's 26 columns hold.
        const std::size_t room = 26 - 1 - 5 - number.size() - 1;
        const std::optional<Tone> tone = read_patch(RecordIndex::from_number(entries[i]));
        // The view may point into `tone`, which therefore has to live until the name is printed.
        const std::string_view name = !tone ? "(no record)" : is_emptied_slot(*tone) ? "(emptied)"
                                                                                     : std::string_view(reinterpret_cast<const char*>(tone_name(*tone).data()), name_length);
        console.print(" ");
        console.print_glyphs(name.substr(0, room));
    }
}

// Works like choose_disk_patch: 0 at the first question leads to the second, and 0 there quits
// with 0 as the result. Looking at a library does not choose it; its number must still be typed at
// the first question.
std::int16_t choose_library(Console& console) {
    show_library(console, 0);
    std::int16_t library = 0;
    std::int16_t shown = 0;
    do {
        clear_prompt(console);
        console.print("Choose a library to use (1-64) or (0) to change library displays or quit : ");
        library = read_number(console, 0, libraries_offered);
        if (library == 0) {
            clear_prompt(console);
            console.print("Choose which library to look at (1-64) or (0) to quit : ");
            shown = read_number(console, 0, libraries_offered);
            if (shown != 0) show_library(console, shown - 1);
        }
    } while (library == 0 && shown != 0);
    return library;
}

void show_cz_names(Console& console, const NameTable& names, const cz::ModelInfo& model) {
    console.clear_screen();
    std::string title = "Patches in the memory of the " + std::string(model.name);
    const std::string readable = cz::read_only_ranges(model);
    console.print(title + (readable.empty() ? "" : "; also " + readable) + ":");
    // Limited to the entries the name table has, even if the model has more memories.
    const int count = std::min(model.memories.count, memory_locations);
    for (int i = 0; i < count; ++i) {
        // Locations start at the model's first memory while table entries start at 0. If `first`
        // were 16, entry 3 would be labelled as location 19.
        std::string label = cz::location_number(model, static_cast<std::uint8_t>(model.memories.first + i));
        // One-character labels get a leading zero, so "5" becomes "05" and lines up with the
        // two-character ones.
        grid_label(console, i, label.size() < 2 ? "0" + label : label);
        print_name(console, name_entry(names, i));
    }
}

std::string memory_ranges(const cz::ModelInfo& model, MemoryUse use) {
    std::string ranges = cz::memory_range(model, "-");
    // Presets are listed for reading only; as a target for sending they are refused in
    // read_memory.
    if (use == MemoryUse::read && model.presets) ranges += ", " + cz::block_range(*model.presets, "-");
    return ranges;
}

std::optional<std::uint8_t> choose_memory(Console& console, const cz::ModelInfo& model, MemoryUse use, std::string_view question) {
    const std::string ranges = memory_ranges(model, use);
    std::string prompt = std::string(question) + " (" + ranges + ") or (0) to quit : ";
    // The row keeps room for the longest label typed ("PD8") within its 80 columns.
    constexpr std::size_t room_to_type = 4;
    // The short form saves 7 columns. A prompt of 77 characters would need 81 with the room to
    // type, so it is cut to 70.
    if (prompt.size() + room_to_type > static_cast<std::size_t>(ScreenBuffer::columns)) prompt = std::string(question) + " (" + ranges + ", 0 quits): ";
    console.print(prompt);
    return read_memory(console, model, use);
}

std::optional<std::uint8_t> read_memory(Console& console, const cz::ModelInfo& model, MemoryUse use) {
    // A sentence on the row below the prompt.
    auto said = [](std::string reason) {
        reason[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(reason[0])));
        return reason + ".";
    };
    std::uint8_t location = 0;
    // The check returns a sentence to refuse the line, or nullopt to accept it. It also sets
    // `location` on the way, so that value counts only once a line other than "0" was accepted.
    const std::optional<std::string> taken = read_checked(console, [&](const std::string& line) -> std::optional<std::string> {
        // Accepted without setting a location; the test after read_checked turns it into a quit.
        if (line == "0") return std::nullopt;
        auto named = cz::named_location(model, line);
        // named_location gives either a location or the reason why the text names none.
        if (const std::string* reason = std::get_if<std::string>(&named)) return said(*reason);
        const cz::NamedLocation& found = std::get<cz::NamedLocation>(named);
        // Reading may use any location the model names, but sending needs a real memory.
        if (use == MemoryUse::write && found.use != cz::LocationUse::memory)
            return said(cz::location_text(model, found.location) + " of the " + std::string(model.name) +
                        " is only read from: send to memories " + memory_ranges(model, MemoryUse::write));
        location = found.location;
        return std::nullopt;
    });
    if (!taken || *taken == "0") return std::nullopt;
    return location;
}

}  // namespace czlib
