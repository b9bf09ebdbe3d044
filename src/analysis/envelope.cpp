#include "analysis/envelope.h"

#include "core/console.h"
#include "params/tables.h"

namespace czlib {

namespace {

constexpr int steps = 8;

Module module_of(EnvelopeKind kind) {
    switch (kind) {
    case EnvelopeKind::amplitude: return Module::dca;
    case EnvelopeKind::wave: return Module::dcw;
    case EnvelopeKind::pitch: break;
    }
    return Module::dco;
}

// Two digits at least; a negative value keeps the leading zero ("0-4").
void print_padded(Console& console, std::int16_t value) {
    if (value < 10) console.print("0");
    console.printf("%d ", value);
}

}  // namespace

void show_envelope(Console& console, std::size_t first, const Tone& tone, int column, EnvelopeKind kind) {
    const std::int16_t end = tone[first - 1] & 0x0F;
    std::int16_t sustain = steps;
    for (std::int16_t i = 0; i < steps; ++i) {
        std::int16_t r = tone[first + 2 * i];
        std::int16_t l = tone[first + 2 * i + 1];
        if (r > 127) r -= 128;
        if (l > 127) {
            l -= 128;
            sustain = i;
        }
        // The end step shows level 0 unless its level is the top of the scale.
        const int level = i == end && l != 127 ? 0 : envelope_level_shown(module_of(kind), l);
        console.move_to(column, envelope_first_row + i);
        print_padded(console, static_cast<std::int16_t>(envelope_rate_shown(module_of(kind), r)));
        print_padded(console, static_cast<std::int16_t>(level));
        if (sustain == i) console.print("SUS");
        if (end == i) console.print("END");
        console.print("\n");
    }
}

}  // namespace czlib
