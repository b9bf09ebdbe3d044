#include "link/names.h"

#include <algorithm>
#include <string_view>

#include "link/transfer.h"
#include "platform/console.h"
#include "platform/files.h"
#include "shell/console_routines.h"

namespace czlib {

void load_names(NameTable& names) {
    std::vector<std::uint8_t> stored = read_at(names_file, 0, names.size());
    std::copy(stored.begin(), stored.end(), names.begin());
}

void save_names(const NameTable& names) { write_at(names_file, 0, names); }

void scan_cz_names(Machine& machine, std::int16_t channel, NameTable& names) {
    Tone tone;
    for (std::int16_t location = 0; location < memory_locations; ++location) {
        try {
            cz_request_tone(machine, channel, location, tone);
        } catch (const TransferCut&) {
            // The names that arrived whole are kept, the old ones stand for the rest.
            save_names(names);
            throw;
        }
        auto name = tone_name(tone);
        std::copy(name.begin(), name.end(), name_entry(names, location).begin());
    }
    save_names(names);
}

void show_cz_names(Console& console, const NameTable& names) {
    console.clear_screen();
    console.print("Patches in the memory of the CZ-1:");
    for (int i = 0; i < memory_locations; ++i) {
        grid_label(console, i, 0);
        auto entry = name_entry(names, i);
        // Names are data: a control byte among them shows as a glyph and never moves the cursor.
        console.print_glyphs(std::string_view(reinterpret_cast<const char*>(entry.data()), entry.size()));
    }
}

}  // namespace czlib
