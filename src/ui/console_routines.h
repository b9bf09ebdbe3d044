#pragma once
// Errors: none of its own; a refused key or number is asked again, and the keyboard's InputEnded or Interrupted passes through.
// The four routines every dialogue is built from, plus the one-line notice
// a command shows in the prompt area when something went wrong.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/numbering.h"
#include "core/wrap_text.h"

namespace czlib {

class Console;
class KeySource;

// Longest line a number prompt takes: an 80-byte buffer with its terminator.
inline constexpr std::size_t number_line_length = 79;

// Converts a typed line as a number prompt does: leading white space, an
// optional sign, decimal digits up to the first non-digit; no digits gives 0;
// the value wraps to a signed 16-bit number.
std::int16_t line_to_number(std::string_view line);

// A number lo..hi typed at the cursor; 0 only from a line starting with '0',
// or from Esc where lo..hi holds 0 (Esc goes back as 0 does). A refused
// answer is said with the range on the row below, when that row is free.
std::int16_t read_number(Console& console, std::int16_t lo, std::int16_t hi);
// The same, the refusal said on `note_row` whatever it holds (0: not said).
std::int16_t read_number(Console& console, std::int16_t lo, std::int16_t hi, int note_row);

// A number lo..hi where 0 is a value, not the way back: Esc alone goes back
// and returns nothing. A refusal is said as read_number says one.
std::optional<std::int16_t> read_value(Console& console, std::int16_t lo, std::int16_t hi);

// A MIDI channel typed at the cursor, as it is typed everywhere
// (Channel::of_text); a refused answer is said as read_number says one.
// Esc, or 0 (zeros only), returns nothing: back, as at every number prompt.
std::optional<Channel> read_channel_number(Console& console);

// A line typed at the cursor, taken once `refusal` finds nothing wrong with
// it; otherwise the reason `refusal` gives is said on the row below the
// prompt (when that row is free, within one row) and the prompt asks again.
// Esc returns nothing: back.
std::optional<std::string> read_checked(Console& console,
                                        const std::function<std::optional<std::string>(const std::string&)>& refusal);

// The row of the prompt band where a report of the last change, or a refused
// answer, is said below the prompt.
int band_note_row();

// What Esc is at a choice prompt: refused at the menu's own Choice:, where Q
// quits the program; 'Q' at a question whose Q only goes back.
enum class EscapeAtChoice { refused, goes_back };

// A key between lo and hi (signed 8-bit comparison, a-z as A-Z) or 'Q'.
char get_choice(Console& console, char lo, char hi, EscapeAtChoice escape = EscapeAtChoice::refused);

// Blanks rows 24 and 25 and puts the cursor at column 1 of row 24.
void clear_prompt(Console& console);

// clear_prompt with `note` (a report of the last change, one row) on the
// band's second row, the cursor where clear_prompt puts it.
void clear_prompt_with_note(Console& console, std::string_view note);

// Cursor to list cell i (0-63) and its label "#nn: ", numbered base + i + 1.
void grid_label(Console& console, int i, int base);
// The same with the label given ("A1", "96").
void grid_label(Console& console, int i, std::string_view label);

// A message in the prompt area, wrapped onto the next rows (and onto rows
// above the prompt area when it needs more than two) rather than cut.
void show_message(Console& console, std::string_view message);

// A message in the prompt area as show_message puts it, the hint "Press any
// key to go on." on row 25, and a wait for any key.
void show_notice(Console& console, std::string_view message);

// The hint "Press any key to go on." on row 25, and a wait for any key:
// how a screen that only shows something is left.
void press_any_key(Console& console);

// Waits for Y or N (either case); Escape and Q count as N, other keys are
// not taken. True for Y.
bool read_yes(Console& console);

// Drops the keys typed ahead, so that keys meant for a transfer that was cut
// short do not answer the prompts after it.
void drop_typed_ahead(KeySource& keys);

}  // namespace czlib
