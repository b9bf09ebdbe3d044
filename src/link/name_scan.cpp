#include "link/name_scan.h"

#include <algorithm>

#include "link/transfer.h"

namespace czlib {

void scan_cz_names(InstrumentLink& machine, std::int16_t channel, NameTable& names, int* arrived) {
    Tone tone;
    for (std::int16_t location = 0; location < memory_locations; ++location) {
        if (arrived) *arrived = location;
        cz_request_tone(machine, channel, location, tone);
        auto name = tone_name(tone);
        std::copy(name.begin(), name.end(), name_entry(names, location).begin());
    }
    if (arrived) *arrived = memory_locations;
}

}  // namespace czlib
