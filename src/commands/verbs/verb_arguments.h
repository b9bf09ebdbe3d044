#pragma once
// The numbers a verb's operands are typed as.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/models.h"
#include "core/numbering.h"

namespace czlib::verbs {

// A whole number from 1 up written in decimal digits only, or nothing.
std::optional<std::int32_t> positive_number(std::string_view text);
// A record number as typed; throws UsageError for anything else.
RecordIndex record_argument(const std::string& text);
// The number after `prefix` ("bank:"), or nothing when `text` is not of that form.
std::optional<std::int32_t> prefixed_number(std::string_view text, std::string_view prefix);

// A MEMORY as typed, read with `model`'s own panel numbers
// (cz::named_location): a memory ("5", "A1"), "P5" or "PA1" a preset, "C5" a cartridge memory.
// What the model does not have is refused with the reason, naming the model:
// on the CZ-1 a UsageError, as its memories 1-64 have always been refused;
// on the others an Error (exit status 1).
cz::NamedLocation memory_operand(const cz::ModelInfo& model, const std::string& text);

// The same for a memory a tone is sent to: a preset or a cartridge memory,
// which the model only reads from, is refused too (Error).
cz::NamedLocation target_memory(const cz::ModelInfo& model, const std::string& text);

// An option's MEMORY before the model is known: taken as typed when some
// model of the family has it, else UsageError with the CZ-1's reason.
std::string memory_option(std::string_view text);

}  // namespace czlib::verbs
