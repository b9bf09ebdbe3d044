#include "store/names_file.h"

#include <algorithm>
#include <vector>

#include "platform/files/files.h"

namespace czlib {

void load_names(NameTable& names) {
    std::vector<std::uint8_t> stored = read_at(names_file, 0, names.size());
    std::copy(stored.begin(), stored.end(), names.begin());
}

void save_names(const NameTable& names) { write_at(names_file, 0, names); }

void save_name_entries(const NameTable& names, std::span<const MemoryIndex> locations) {
    NameTable stored{};
    load_names(stored);
    for (MemoryIndex location : locations) {
        auto entry = name_entry(names, location.index());
        std::copy(entry.begin(), entry.end(), name_entry(stored, location.index()).begin());
    }
    save_names(stored);
}

}  // namespace czlib
