// Any 144 bytes must draw the analysis screen without fault and without
// leaving the 80 x 25 screen. Shorter inputs are padded with zero bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "analysis/tone_screen.h"
#include "support/screen_console.h"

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
    return 0;
}
