/*
 * Formats the columns, counts and record ranges in the verbs' output and wraps long text for a
 * terminal. Whether a stream is one is kept in the stream itself: set_terminal writes a flag, and
 * the output operator for Wrapped reads it through is_terminal to choose between broken and whole
 * lines.
 */
#include "commands/verbs/verb_text.h"

#include <ostream>

#include "core/wrap_text.h"

namespace czlib::verbs {

std::string count_of(std::uint64_t count, std::string_view thing, std::string_view plural) {
    if (count == 1) return "1 " + std::string(thing);
    return std::to_string(count) + " " + (plural.empty() ? std::string(thing) + "s" : std::string(plural));
}

std::string padded(const std::string& text, std::size_t width) {
    // A text that fills the column pushes the next one right: "edit" at width 4 takes 5
    // characters.
    return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

std::string record_column(RecordIndex record) {
    std::string text = std::to_string(record.number());
    return std::string(text.size() < 5 ? 5 - text.size() : 0, ' ') + text;
}

std::string padded_name(const Tone& tone) {
    std::string name = printable_name(tone);
    // Cuts a longer name as well as padding a shorter one.
    name.resize(name_length, ' ');
    return name;
}

std::string records_text(RecordIndex first, RecordIndex last) {
    return first == last ? "record " + std::to_string(first.number())
                         : "records " + std::to_string(first.number()) + "-" + std::to_string(last.number());
}

namespace {

// The slot of every stream that holds whether it goes to a terminal.
int terminal_slot() {
    // Each call of xalloc gives a new index, so the static keeps writer and reader on the same
    // one.
    static const int slot = std::ios_base::xalloc();
    return slot;
}

}  // namespace

void set_terminal(std::ostream& stream, bool terminal) { stream.iword(terminal_slot()) = terminal ? 1 : 0; }

bool is_terminal(std::ostream& stream) { return stream.iword(terminal_slot()) != 0; }

std::ostream& operator<<(std::ostream& stream, const Wrapped& lines) {
    std::string_view text = lines.text;
    if (text.ends_with('\n')) text.remove_suffix(1);  // ended as every line is
    if (!is_terminal(stream)) return stream << text << "\n";
    std::string broken;
    for (const std::string& line : wrap_text(text, line_width)) broken += line + "\n";
    return stream << broken;
}

}  // namespace czlib::verbs
