#pragma once
// Tones for the benchmarks: such as a panel makes, told apart by their
// vibrato, a few beyond the panel, as real collections hold them.

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "core/tone.h"

namespace czlib::bench {

// Tone `number` (0-999,999 are all different): the instrument's initial
// envelopes, vibrato delay, rate and depth from the number's digits, named
// "BENCH nnnnnnnnnn"; one in a hundred holds a vibrato depth of 150.
inline Tone panel_tone(int number) {
    Tone tone{};
    const std::uint8_t envelopes[] = {0x07, 0x77, 0xFF, 0xBC, 0x00, 0x3C, 0x00, 0x3C, 0x00, 0x3C, 0x00, 0x3C, 0x00, 0x3C, 0x00, 0xBC, 0x00,
                                      0x07, 0x7F, 0xFF, 0xC4, 0x00, 0x44, 0x00, 0x44, 0x00, 0x44, 0x00, 0x44, 0x00, 0x44, 0x00, 0xC4, 0x00,
                                      0x07, 0x40, 0x80, 0x40, 0x00, 0x40, 0x00, 0x40, 0x00, 0x40, 0x00, 0x40, 0x00, 0x40, 0x00, 0xC0, 0x00};
    for (std::size_t line : {std::size_t{20}, std::size_t{77}}) std::copy(std::begin(envelopes), std::end(envelopes), tone.begin() + line);
    tone[4] = 0x08;  // vibrato wave 1
    tone[5] = static_cast<std::uint8_t>(number % 100);
    tone[8] = static_cast<std::uint8_t>(number / 100 % 100);
    tone[11] = static_cast<std::uint8_t>(number % 100 == 7 ? 150 : number / 10000 % 100);
    char name[name_length + 1];
    std::snprintf(name, sizeof name, "BENCH %010d", number);
    std::copy_n(name, name_length, tone.begin() + name_offset);
    return tone;
}

}  // namespace czlib::bench
