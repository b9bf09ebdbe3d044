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

}  // namespace czlib
