/*
 * Moves the name table between memory and its file, where a save of chosen entries merges them
 * into a freshly read table and then saves that whole.
 */
#include "store/names_file.h"

#include <algorithm>
#include <vector>

#include "platform/files/files.h"

namespace czlib {

namespace {

void load_names_from(const std::string& file, NameTable& names) {
    std::vector<std::uint8_t> stored = read_at(file, 0, names.size());
    std::copy(stored.begin(), stored.end(), names.begin());
}

}  // namespace

void load_names(NameTable& names) { load_names_from(names_file, names); }

void save_names(const CollectionWriter& writer, const NameTable& names) {
    // Only the table's 1024 bytes change: whatever follows them in the file stays.
    writer.change(own::names, FileEdit{.offset = 0, .bytes = names});
}

void save_name_entries(const CollectionWriter& writer, const NameTable& names, std::span<const MemoryIndex> locations) {
    NameTable stored{};
    // Read again so that entries outside `locations` come from the file and not from `names`;
    // those past the end of a short file stay zero.
    load_names_from(writer.path(names_file), stored);
    for (MemoryIndex location : locations) {
        auto entry = name_entry(names, location.index());
        std::copy(entry.begin(), entry.end(), name_entry(stored, location.index()).begin());
    }
    save_names(writer, stored);
}

}  // namespace czlib
