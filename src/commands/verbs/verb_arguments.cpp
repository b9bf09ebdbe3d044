#include "commands/verbs/verb_arguments.h"

#include <algorithm>
#include <charconv>

#include "core/errors.h"
#include "core/tone.h"

namespace czlib::verbs {

std::optional<std::int32_t> positive_number(std::string_view text) {
    std::int32_t number = 0;
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (failure != std::errc() || end != text.data() + text.size() || number < 1) return std::nullopt;
    return number;
}

RecordIndex record_argument(const std::string& text) {
    std::optional<std::int32_t> record = positive_number(text);
    if (!record) throw UsageError("'" + text + "' is not a record number");
    return RecordIndex::from_number(*record);
}

std::optional<std::int32_t> prefixed_number(std::string_view text, std::string_view prefix) {
    if (!text.starts_with(prefix)) return std::nullopt;
    return positive_number(text.substr(prefix.size()));
}

MemoryIndex memory_argument(const std::string& text) {
    std::optional<std::int32_t> memory = positive_number(text);
    if (!memory || *memory > memory_locations)
        throw UsageError("the memory must be a whole number from 1 to 64, not '" + text + "'");
    return MemoryIndex::from_number(*memory);
}

}  // namespace czlib::verbs
