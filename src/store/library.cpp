#include "store/library.h"

#include <vector>

#include "platform/console.h"
#include "platform/files.h"
#include "shell/console_routines.h"
#include "store/patch_bank.h"

namespace czlib {

namespace {

std::uint64_t library_offset(int index) { return static_cast<std::uint64_t>(index) * library_size; }

}  // namespace

Library read_library(int index) {
    std::vector<std::uint8_t> bytes = read_at(library_file, library_offset(index), library_size);
    bytes.resize(library_size, 0);
    Library entries{};
    for (std::size_t k = 0; k < entries.size(); ++k)
        entries[k] = static_cast<std::int16_t>(bytes[2 * k] | bytes[2 * k + 1] << 8);
    return entries;
}

void write_library(int index, const Library& entries) {
    std::array<std::uint8_t, library_size> bytes{};
    for (std::size_t k = 0; k < entries.size(); ++k) {
        auto value = static_cast<std::uint16_t>(entries[k]);
        bytes[2 * k] = static_cast<std::uint8_t>(value & 0xFF);
        bytes[2 * k + 1] = static_cast<std::uint8_t>(value >> 8);
    }
    write_at(library_file, library_offset(index), bytes);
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

void backup_libraries() { back_up(library_file, library_backup_file); }

}  // namespace czlib
