#include "analysis/envelope.h"

#include "core/console.h"
#include "params/items.h"

namespace czlib {

namespace {

// Two digits at least; a negative value keeps the leading zero ("0-4").
void print_padded(Console& console, int value) {
    if (value < 10) console.print("0");
    console.printf("%d ", value);
}

// Whether step `step` is marked SUS. Where the panel reading has no value
// (two sustain steps or more), the screen marks every step whose sustain
// bit is set: it shows what the bytes hold.
bool sustains(const Reading& sustain, int step) {
    if (sustain.shown) return sustain.value.number == step;
    return (sustain.raw >> (step - 1) & 1) != 0;
}

}  // namespace

void show_envelope(Console& console, const Tone& tone, int line, Module module, int column) {
    const Reading sustain = decode(tone, ItemId{.field = Field::sustain, .line = line, .module = module});
    const Reading end = decode(tone, ItemId{.field = Field::end, .line = line, .module = module});
    for (int step = 1; step <= byte_map::steps; ++step) {
        const ItemId rate{.field = Field::rate, .line = line, .module = module, .step = step};
        const ItemId level{.field = Field::level, .line = line, .module = module, .step = step};
        console.move_to(column, envelope_first_row + step - 1);
        print_padded(console, decode(tone, rate).value.number);
        print_padded(console, decode(tone, level).value.number);
        if (sustains(sustain, step)) console.print("SUS");
        if (end.shown && end.value.number == step) console.print("END");  // none past the eighth step
        console.print("\n");
    }
}

}  // namespace czlib
