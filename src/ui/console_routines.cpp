#include "ui/console_routines.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "core/console.h"
#include "core/printable.h"

namespace czlib {

std::int16_t line_to_number(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    bool negative = false;
    if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
    std::uint16_t value = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
        value = static_cast<std::uint16_t>(value * 10u + static_cast<unsigned>(line[i] - '0'));
    if (negative) value = static_cast<std::uint16_t>(0u - value);
    return static_cast<std::int16_t>(value);
}

namespace {

// What a refused answer is shown as: enough of it to be known again, within one row.
constexpr std::size_t refused_shown = 20;

// "Type a number from 0 to 64 ('70' is not one)."
std::string range_note(std::int16_t lo, std::int16_t hi, std::string_view refused) {
    std::string shown(refused.substr(0, refused_shown));
    if (refused.size() > refused_shown) shown += "...";
    return "Type a number from " + std::to_string(lo) + " to " + std::to_string(hi) + " ('" + shown + "' is not one).";
}

bool row_is_blank(const Console& console, int row) {
    const std::string text = console.screen().cells().row_text(row);
    return text.find_first_not_of(' ') == std::string::npos;
}

}  // namespace

namespace {

// Asks at the cursor until `refusal` takes a line, saying each reason on
// `note_row` (0: not said) for a line not empty. Esc returns nothing when
// `esc_backs`, else counts as an empty line.
std::optional<std::string> read_until_taken(Console& console, int note_row, bool esc_backs,
                                            const std::function<std::optional<std::string>(const std::string&)>& refusal) {
    Position at = console.cursor();
    bool noted = false;
    for (;;) {
        console.move_to(at.column, at.row);
        console.print(std::string(81 - at.column, ' '));
        console.move_to(at.column, at.row);
        const std::optional<std::string> answer = console.read_line(number_line_length);
        if (!answer && esc_backs) return std::nullopt;
        const std::string line = answer.value_or("");
        const Position after = console.cursor();
        if (const std::optional<std::string> reason = refusal(line)) {
            if (!line.empty() && note_row >= 1 && note_row <= ScreenBuffer::rows) {
                console.clear_rows(note_row, note_row);
                console.move_to(1, note_row);
                console.print(reason->substr(0, ScreenBuffer::columns));
                noted = true;
            }
            continue;
        }
        if (noted) {
            console.clear_rows(note_row, note_row);
            console.move_to(after.column, after.row);
        }
        return line;
    }
}

// The row below the prompt, when it is free: a refusal is never written over text of the screen.
int free_row_below(const Console& console) {
    const int below = console.cursor().row + 1;
    return below <= ScreenBuffer::rows && row_is_blank(console, below) ? below : 0;
}

}  // namespace

std::int16_t read_number(Console& console, std::int16_t lo, std::int16_t hi) {
    // The range is said on the row below the prompt until an answer is taken.
    return read_number(console, lo, hi, free_row_below(console));
}

namespace {

// A number lo..hi, or nothing for Esc where `esc_backs`.
std::optional<std::int16_t> read_in_range(Console& console, std::int16_t lo, std::int16_t hi, int note_row, bool esc_backs) {
    std::int16_t n = 0;
    const std::optional<std::string> taken =
        read_until_taken(console, note_row, esc_backs, [&](const std::string& line) -> std::optional<std::string> {
            n = line_to_number(line);
            const bool zero_typed = !line.empty() && line[0] == '0';
            if (n < lo || n > hi || (n == 0 && !zero_typed)) return range_note(lo, hi, line);
            return std::nullopt;
        });
    if (!taken) return std::nullopt;
    return n;
}

}  // namespace

std::int16_t read_number(Console& console, std::int16_t lo, std::int16_t hi, int note_row) {
    return read_in_range(console, lo, hi, note_row, lo <= 0 && hi >= 0).value_or(0);  // Esc: back, as 0 is
}

std::optional<std::int16_t> read_value(Console& console, std::int16_t lo, std::int16_t hi) {
    return read_in_range(console, lo, hi, free_row_below(console), true);
}

std::optional<Channel> read_channel_number(Console& console) {
    constexpr std::int16_t first = 1, last = Channel::count;
    std::optional<Channel> channel;
    const std::optional<std::string> taken =
        read_until_taken(console, free_row_below(console), true, [&](const std::string& line) -> std::optional<std::string> {
            channel = Channel::of_text(line);
            const bool back = !line.empty() && line.find_first_not_of('0') == std::string::npos;
            if (!channel && !back) return range_note(first, last, line);
            return std::nullopt;
        });
    return taken ? channel : std::nullopt;
}

std::optional<std::string> read_checked(Console& console,
                                        const std::function<std::optional<std::string>(const std::string&)>& refusal) {
    return read_until_taken(console, free_row_below(console), true, refusal);
}

char get_choice(Console& console, char lo, char hi, EscapeAtChoice escape) {
    Position at = console.cursor();
    for (;;) {
        Key key = console.read_key();
        if (!key.has_character()) continue;  // no character code: one key, refused
        int code = key.code;
        if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
        // Control characters would move the cursor on a console; show a blank.
        char shown = is_control(code) ? ' ' : static_cast<char>(code);
        console.print_glyphs(std::string(1, shown));
        console.move_to(at.column, at.row);
        if (code == Key::escape && escape == EscapeAtChoice::goes_back) return 'Q';
        auto as_signed = static_cast<signed char>(code);
        if (code == 'Q' || (as_signed >= static_cast<signed char>(lo) && as_signed <= static_cast<signed char>(hi)))
            return static_cast<char>(code);
    }
}

void clear_prompt(Console& console) {
    console.clear_rows(24, 25);
    console.move_to(1, 24);
}

int band_note_row() { return 25; }

void clear_prompt_with_note(Console& console, std::string_view note) {
    clear_prompt(console);
    const Position prompt = console.cursor();
    console.move_to(1, band_note_row());
    console.print(note.substr(0, ScreenBuffer::columns));
    console.move_to(prompt.column, prompt.row);
}

void grid_label(Console& console, int i, int base) {
    const std::string number = std::to_string(base + i + 1);
    grid_label(console, i, number.size() < 2 ? "0" + number : number);
}

void grid_label(Console& console, int i, std::string_view label) {
    console.move_to(1 + 26 * (i / 22), 2 + i % 22);
    console.print("#" + std::string(label) + ": ");
}

namespace {

// Clears the prompt area (and the rows above it that a long message needs,
// leaving `rows_after` rows below the message) and prints the message there.
void print_in_prompt_area(Console& console, std::string_view message, int rows_after) {
    std::vector<std::string> lines = wrap_text(message, ScreenBuffer::columns);
    int first = std::max(1, std::min(24, ScreenBuffer::rows + 1 - rows_after - static_cast<int>(lines.size())));
    console.clear_rows(first, ScreenBuffer::rows);
    for (std::size_t i = 0; i < lines.size() && first + static_cast<int>(i) <= ScreenBuffer::rows; ++i) {
        console.move_to(1, first + static_cast<int>(i));
        console.print(lines[i]);
    }
}

}  // namespace

void show_message(Console& console, std::string_view message) { print_in_prompt_area(console, message, 0); }

void show_notice(Console& console, std::string_view message) {
    print_in_prompt_area(console, message, 1);
    press_any_key(console);
}

void press_any_key(Console& console) {
    console.move_to(1, 25);
    console.print("Press any key to go on.");
    (void)console.read_key();
}

bool read_yes(Console& console) {
    for (;;) {
        const int code = console.read_key().code;
        if (code == 'y' || code == 'Y') return true;
        if (code == 'n' || code == 'N' || code == Key::escape || code == 'q' || code == 'Q') return false;
    }
}

void drop_typed_ahead(KeySource& keys) {
    while (keys.key_waiting()) (void)keys.read_key();
}

}  // namespace czlib
