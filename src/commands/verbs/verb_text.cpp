#include "commands/verbs/verb_text.h"

#include "ui/console_routines.h"

namespace czlib::verbs {

std::string count_of(std::uint64_t count, std::string_view thing, std::string_view plural) {
    if (count == 1) return "1 " + std::string(thing);
    return std::to_string(count) + " " + (plural.empty() ? std::string(thing) + "s" : std::string(plural));
}

std::string padded(const std::string& text, std::size_t width) {
    return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

std::string record_column(RecordIndex record) {
    std::string text = std::to_string(record.number());
    return std::string(text.size() < 5 ? 5 - text.size() : 0, ' ') + text;
}

std::string padded_name(const Tone& tone) {
    std::string name = printable_name(tone);
    name.resize(name_length, ' ');
    return name;
}

std::string records_text(RecordIndex first, RecordIndex last) {
    return first == last ? "record " + std::to_string(first.number())
                         : "records " + std::to_string(first.number()) + "-" + std::to_string(last.number());
}

std::string wrapped(std::string_view text) {
    if (text.ends_with('\n')) text.remove_suffix(1);  // ended as every line is
    std::string lines;
    for (const std::string& line : wrap_text(text, line_width)) lines += line + "\n";
    return lines;
}

}  // namespace czlib::verbs
