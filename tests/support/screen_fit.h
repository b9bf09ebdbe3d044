#pragma once
// Whether a tone's analysis screen keeps every item in its place: for the
// fuzz target and the tests that draw many tones.

#include <algorithm>
#include <string>

#include "analysis/envelope.h"
#include "analysis/tone_screen.h"
#include "support/screen_console.h"

namespace czlib::testing {

// What of the analysis screen of `tone` leaves its place, or "" when
// nothing does: each envelope column drawn alone must stay on rows 14-21 and
// within its columns (up to the next heading, or column 80), and the whole
// screen must keep its blank rows blank, so that no row ran onto the next,
// and row 25 only asks for a key.
inline std::string tone_screen_overflow(const Tone& tone) {
    for (const EnvelopeColumn& envelope : envelope_columns) {
        ScreenConsole console;
        show_envelope(console, tone, envelope.line, envelope.module, envelope.column);
        const int last = std::min(envelope.column + envelope_column_width - 1, ScreenBuffer::columns);
        for (int row = 1; row <= ScreenBuffer::rows; ++row)
            for (int column = 1; column <= ScreenBuffer::columns; ++column) {
                const unsigned char cell = console.screen().cells().at(column, row);
                const bool inside = row >= envelope_first_row && row < envelope_first_row + byte_map::steps &&
                                    column >= envelope.column && column <= last;
                if (cell != 0 && cell != ' ' && !inside)
                    return "the envelope column at " + std::to_string(envelope.column) + " reaches column " +
                           std::to_string(column) + " of row " + std::to_string(row);
            }
    }
    ScreenConsole console;
    console.type("x");
    show_tone(console, tone);
    for (int row : {2, 5, 11, 13, 22, 23, 24})
        if (!console.row(row).empty()) return "row " + std::to_string(row) + " holds \"" + console.row(row) + "\"";
    if (console.row(25) != "Press any key to go on.") return "row 25 holds \"" + console.row(25) + "\"";
    return "";
}

}  // namespace czlib::testing
