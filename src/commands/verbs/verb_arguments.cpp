/*
 * Turns operands as typed into numbers and memory locations, or refuses them by throwing. The
 * number readers build on positive_number; the memory readers build on cz::named_location, which
 * gives either a location or the text of a refusal.
 */
#include "commands/verbs/verb_arguments.h"

#include <algorithm>
#include <charconv>

#include "core/errors.h"
#include "core/shown_name.h"
#include "core/tone.h"

namespace czlib::verbs {

std::optional<std::int32_t> positive_number(std::string_view text) {
    std::int32_t number = 0;
    // The digit test comes first because from_chars alone would take "-5" and would stop quietly
    // at the "x" of "5x".
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), number);
    // "2147483648" fails here as out of range and "0" as less than 1, while "007" passes as 7.
    if (failure != std::errc() || end != text.data() + text.size() || number < 1) return std::nullopt;
    return number;
}

RecordIndex record_argument(const std::string& text) {
    std::optional<std::int32_t> record = positive_number(text);
    if (!record) throw UsageError("'" + shown_name(text) + "' is not a record number");
    return RecordIndex::from_number(*record);
}

std::optional<std::int32_t> prefixed_number(std::string_view text, std::string_view prefix) {
    if (!text.starts_with(prefix)) return std::nullopt;
    // With the prefix "bank:", "bank:12" gives 12, and "bank:" alone gives nothing because the
    // rest is empty.
    return positive_number(text.substr(prefix.size()));
}

cz::NamedLocation memory_operand(const cz::ModelInfo& model, const std::string& text) {
    auto named = cz::named_location(model, text);
    if (auto* location = std::get_if<cz::NamedLocation>(&named)) return *location;
    // The CZ-1's memory is refused as a usage, as it always has been.
    if (model.memories_by_number) throw UsageError(std::get<std::string>(named));
    throw Error(std::get<std::string>(named) + "; nothing was sent");
}

cz::NamedLocation target_memory(const cz::ModelInfo& model, const std::string& text) {
    const cz::NamedLocation named = memory_operand(model, text);
    // Presets and cartridge memories parse well enough above; this is where sending to them is
    // refused.
    if (named.use == cz::LocationUse::memory) return named;
    throw Error(cz::location_text(model, named.location) + " of the " + std::string(model.name) +
                " is only read from; a tone is sent to memories " + cz::memory_range(model) + "; nothing was sent");
}


std::string memory_option(std::string_view text) {
    for (const cz::ModelInfo& model : cz::models())
        if (std::holds_alternative<cz::NamedLocation>(cz::named_location(model, text))) return std::string(text);
    // The loop found no model that has the memory, so the CZ-1's answer is taken to be the refusal
    // text.
    throw UsageError(std::get<std::string>(cz::named_location(cz::model_info(cz::Model::cz1), text)));
}

}  // namespace czlib::verbs
