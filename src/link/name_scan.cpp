/*
 * Downloads the model's tones one by one through cz_request_tone and keeps only their names, each
 * written before the next request.
 */
#include "link/name_scan.h"

#include <algorithm>
#include <vector>

#include "link/transfer.h"

namespace czlib {

// `entry` indexes the table, `location` goes to the instrument; the smaller count keeps entries
// inside the table.
void scan_cz_names(InstrumentLink& machine, std::int16_t channel, NameTable& names, int* arrived, const ToneNamer& name_of) {
    const std::vector<std::uint8_t> locations = cz::memory_locations_of(machine.model());
    const int entries = std::min(static_cast<int>(locations.size()), memory_locations);
    Tone tone;
    for (int entry = 0; entry < entries; ++entry) {
        if (arrived) *arrived = entry;
        const std::uint8_t location = locations[static_cast<std::size_t>(entry)];
        cz_request_tone(machine, channel, location, tone);
        if (name_of) {
            const auto name = name_of(location, tone);
            std::copy(name.begin(), name.end(), name_entry(names, entry).begin());
        } else {
            auto name = tone_name(tone);
            std::copy(name.begin(), name.end(), name_entry(names, entry).begin());
        }
    }
    // Inside the loop a cut at entry 5 leaves 5, for entries 0 to 4; only here is the last one
    // counted.
    if (arrived) *arrived = entries;
}

}  // namespace czlib
