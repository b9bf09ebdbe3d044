#include "link/names.h"

namespace czlib {

void load_names(NameTable&) {}
void save_names(const NameTable&) {}
void scan_cz_names(Machine&, std::int16_t, NameTable&) {}
void show_cz_names(Console&, const NameTable&) {}

}  // namespace czlib
