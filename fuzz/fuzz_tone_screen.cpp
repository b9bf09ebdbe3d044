// Any 144 bytes must draw the analysis screen without fault, without
// leaving the 80 x 25 screen and with every item in its place: no envelope
// cell past its columns, no row past column 80, the prompt area free and the
// key asked for on row 25. Shorter inputs are padded with zero bytes.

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
    if (at.column < 1 || at.column > 80 || at.row < 1 || at.row > 25 || console.keys_left() != 0) std::abort();
    // Rows 23-24 stay free for the prompt area; row 25 asks for the key.
    for (int row = 23; row <= 24; ++row)
        if (!console.row(row).empty()) std::abort();
    if (console.row(25) != "Press any key to go on.") std::abort();
    if (!czlib::testing::tone_screen_overflow(tone).empty()) std::abort();
    return 0;
}
