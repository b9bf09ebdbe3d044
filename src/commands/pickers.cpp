#include "commands/pickers.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "core/console.h"
#include "core/errors.h"
#include "store/library.h"
#include "store/patch_bank.h"
#include "ui/console_routines.h"

namespace czlib {

namespace {

std::int16_t records_offered(std::uint64_t records) {
    return static_cast<std::int16_t>(std::min<std::uint64_t>(records, most_records_offered));
}

// Names are data: a control byte among them shows as a glyph and never moves the cursor.
void print_name(Console& console, std::span<const std::uint8_t, name_length> name) {
    console.print_glyphs(std::string_view(reinterpret_cast<const char*>(name.data()), name.size()));
}

}  // namespace

std::uint64_t show_bank(Console& console, int bank_index) {
    console.clear_screen();
    std::uint64_t length = patch_file_length();
    std::vector<Tone> bank = read_bank(bank_index);
    console.printf("List of Patches on Disk from Bank #%d:", bank_index + 1);
    for (int i = 0; i < records_per_bank; ++i) {
        grid_label(console, i, bank_index * records_per_bank);
        if (static_cast<std::size_t>(i) < bank.size()) print_name(console, tone_name(bank[static_cast<std::size_t>(i)]));
    }
    return length;
}

std::int16_t choose_disk_patch(Console& console, bool allow_new, std::uint64_t* records_listed) {
    std::uint64_t records = show_bank(console, 0) / tone_size;
    if (records_listed) *records_listed = records;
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
        console.printf("%d", entries[i]);
    }
}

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

void show_cz_names(Console& console, const NameTable& names) {
    console.clear_screen();
    console.print("Patches in the memory of the CZ-1:");
    for (int i = 0; i < memory_locations; ++i) {
        grid_label(console, i, 0);
        print_name(console, name_entry(names, i));
    }
}

}  // namespace czlib
