#include "params/played.h"

#include <algorithm>

#include "params/byte_map.h"

namespace czlib {

cz::Cz101Tone played_bytes(const Tone& tone) {
    using namespace byte_map;
    cz::Cz101Tone played{};
    std::copy_n(tone.begin(), played.size(), played.begin());
    for (int line : {1, 2}) {
        for (Module module : {Module::dco, Module::dcw, Module::dca}) {
            const int end_step = (played[end_byte(line, module)] & end_step_bits) + 1;
            if (end_step > steps) continue;  // no step ends it: the engine reads them all
            played[rate_byte(line, module, end_step)] &= value_bits;
            for (int step = end_step + 1; step <= steps; ++step) {
                played[rate_byte(line, module, step)] = 0;
                played[level_byte(line, module, step)] = 0;
            }
        }
    }
    if ((played[line_byte] & line_select_bits) < 2) played[wave_low_byte(1)] &= static_cast<std::uint8_t>(~modulation_bits);
    return played;
}

}  // namespace czlib
