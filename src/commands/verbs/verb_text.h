#pragma once
// How the verbs write counts, records and names in their lines of text.

#include <cstdint>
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

// How wide a line of a verb may be: the narrowest terminal window.
constexpr std::size_t line_width = 80;

// `text` as lines of at most 80 columns broken between words, each ended
// with a newline; a newline in `text` ends a line there too.
std::string wrapped(std::string_view text);

}  // namespace czlib::verbs
