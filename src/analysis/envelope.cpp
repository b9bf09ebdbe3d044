#include "analysis/envelope.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "core/console.h"
#include "core/screen_buffer.h"
#include "params/items.h"

namespace czlib {

namespace {

// Two characters at least: 0-9 with a leading zero, a value below zero with
// its sign ("-4"), as every report reads it.
std::string padded(int value) { return (value >= 0 && value < 10 ? "0" : "") + std::to_string(value) + " "; }

// A step's rate, level and marks, fitted to `width` columns (10 at least).
// As they come they take 13 at most ("105 99 SUSEND", "105 -27 SUS");
// where that does not fit, SUS and END on one step share "S/E", and SUS
// beside a three-digit value and one of -10 or below is "S". The values
// themselves always stand as they are.
std::string step_text(int rate, int level, bool sustain, bool end, std::size_t width) {
    const std::string values = padded(rate) + padded(level);
    // The end step's level shows 0 or 99, so with END the values take 7 at most.
    const std::array<std::string_view, 2> marks = sustain && end ? std::array<std::string_view, 2>{"SUSEND", "S/E"}
                                                  : sustain      ? std::array<std::string_view, 2>{"SUS", "S"}
                                                  : end          ? std::array<std::string_view, 2>{"END", "END"}
                                                                 : std::array<std::string_view, 2>{"", ""};
    return values + std::string(values.size() + marks[0].size() <= width ? marks[0] : marks[1]);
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
    const std::size_t width = static_cast<std::size_t>(std::min(envelope_column_width, ScreenBuffer::columns + 1 - column));
    for (int step = 1; step <= byte_map::steps; ++step) {
        const ItemId rate{.field = Field::rate, .line = line, .module = module, .step = step};
        const ItemId level{.field = Field::level, .line = line, .module = module, .step = step};
        console.move_to(column, envelope_first_row + step - 1);
        console.print(step_text(decode(tone, rate).value.number, decode(tone, level).value.number, sustains(sustain, step),
                                end.shown && end.value.number == step,  // none past the eighth step
                                width));
        console.print("\n");
    }
}

}  // namespace czlib
