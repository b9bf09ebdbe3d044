// Any 144 bytes must draw the analysis screen without fault, without
// leaving the 80 x 25 screen and with every item in its place: no envelope
// cell past its columns, no row past column 80. Shorter inputs are padded
// with zero bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "analysis/tone_screen.h"
#include "support/screen_console.h"
#include "support/screen_fit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    czlib::Tone tone{};
    std::copy_n(data, std::min(size, tone.size()), tone.begin());
    czlib::ScreenConsole console;
    console.type("x");  // the key the screen waits for once it is drawn
    czlib::show_tone(console, tone);
    czlib::Position at = console.cursor();
    if (at.column < 1 || at.column > 80 || at.row < 1 || at.row > 23 || console.keys_left() != 0) std::abort();
    for (int row = 23; row <= 25; ++row)
        if (!console.row(row).empty()) std::abort();
    if (!czlib::testing::tone_screen_overflow(tone).empty()) std::abort();
    return 0;
}
