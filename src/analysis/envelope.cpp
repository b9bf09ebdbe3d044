#include "analysis/envelope.h"

#include "core/console.h"

namespace czlib {

namespace {

constexpr int steps = 8;

struct ShownStep {
    std::int16_t rate;
    std::int16_t level;
};

// The panel values, in the instrument's signed 16-bit arithmetic (division
// toward zero), from a rate and a level with their bit 7 already dropped.
ShownStep convert_step(EnvelopeKind kind, std::int16_t r, std::int16_t l, bool end_step) {
    ShownStep shown{};
    switch (kind) {
    case EnvelopeKind::amplitude:
        shown = {static_cast<std::int16_t>(r * 99 / 119 + 1), static_cast<std::int16_t>(l - 28)};
        break;
    case EnvelopeKind::wave:
        shown = {static_cast<std::int16_t>((r - 8) * 99 / 119 + 1), static_cast<std::int16_t>(l * 99 / 127 + 1)};
        break;
    case EnvelopeKind::pitch:
        shown = {static_cast<std::int16_t>(r * 99 / 127 + 1), static_cast<std::int16_t>(l > 63 ? l - 4 : l)};
        break;
    }
    // The ends of each scale are pinned; a later rule wins over an earlier one.
    if (r == 0 || (kind == EnvelopeKind::wave && r == 8)) shown.rate = 0;
    if (r == 127 || (kind == EnvelopeKind::amplitude && r == 119)) shown.rate = 99;
    if (l == 0 || end_step) shown.level = 0;
    if (l == 127) shown.level = 99;
    return shown;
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
        ShownStep shown = convert_step(kind, r, l, i == end);
        console.move_to(column, envelope_first_row + i);
        print_padded(console, shown.rate);
        print_padded(console, shown.level);
        if (sustain == i) console.print("SUS");
        if (end == i) console.print("END");
        console.print("\n");
    }
}

}  // namespace czlib
