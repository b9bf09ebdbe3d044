#pragma once
// How the verbs write counts, records and names in their lines of text.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "core/numbering.h"
#include "core/tone.h"

namespace czlib::verbs {

// "1 tone", "3 tones"; `plural` when adding an s will not do.
std::string count_of(std::uint64_t count, std::string_view thing, std::string_view plural = {});

// `text` left-aligned in a column of `width`, with at least one space after it.
std::string padded(const std::string& text, std::size_t width);

// A record's number right-aligned in a column of five.
std::string record_column(RecordIndex record);

// The name padded with spaces to 16 characters, for a column.
std::string padded_name(const Tone& tone);

// "record 4" or "records 4-6".
std::string records_text(RecordIndex first, RecordIndex last);

// How wide a line of a verb may be on a terminal: the narrowest window.
constexpr std::size_t line_width = 80;

// Whether `stream` goes to a terminal, where a person reads the reports in a
// window, or into a file or a pipe, where a program reads them line by line.
// Said once by whoever opens the stream (the program for standard output and
// error, a test for a stream in memory); a stream never said so is no terminal.
void set_terminal(std::ostream& stream, bool terminal);
bool is_terminal(std::ostream& stream);

// A text written as lines, each ended with a newline (a newline in it ends a
// line there too): on a terminal broken between words into lines of at most
// line_width columns, into a file or a pipe each line whole, for a program
// that reads a row as one line.
struct Wrapped {
    std::string text;
};
inline Wrapped wrapped(std::string_view text) { return {std::string(text)}; }
std::ostream& operator<<(std::ostream& stream, const Wrapped& lines);

}  // namespace czlib::verbs
