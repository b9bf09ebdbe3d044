/*
 * Finds where an envelope ends and, from that, copies a tone's parameter bytes with the unplayed
 * ones cleared.
 */
#include "params/played.h"

#include <algorithm>

namespace czlib {

int end_step(const Tone& tone, int line, Module module) {
    return (tone[byte_map::end_byte(line, module)] & byte_map::end_step_bits) + 1;
}

cz::Cz101Tone played_bytes(const Tone& tone) {
    using namespace byte_map;
    cz::Cz101Tone played{};
    std::copy_n(tone.begin(), played.size(), played.begin());
    for (int line : {1, 2}) {
        for (Module module : {Module::dco, Module::dcw, Module::dca}) {
            const int end = end_step(tone, line, module);
            if (end > steps) continue;  // no step ends it: the engine reads them all
            // The end step's rate is still played, so it loses only its fall flag, while the level
            // goes whole.
            played[rate_byte(line, module, end)] &= value_bits;
            played[level_byte(line, module, end)] = 0;
            for (int step = end + 1; step <= steps; ++step) {
                played[rate_byte(line, module, step)] = 0;
                played[level_byte(line, module, step)] = 0;
            }
        }
    }
    if ((played[line_byte] & line_select_bits) < 2) played[wave_low_byte(1)] &= static_cast<std::uint8_t>(~modulation_bits);
    return played;
}

}  // namespace czlib
