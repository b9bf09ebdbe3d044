#pragma once
// The numbers a verb's operands are typed as.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/numbering.h"

namespace czlib::verbs {

// A whole number from 1 up written in decimal digits only, or nothing.
std::optional<std::int32_t> positive_number(std::string_view text);
// A record number as typed; throws UsageError for anything else.
RecordIndex record_argument(const std::string& text);
// The number after `prefix` ("bank:"), or nothing when `text` is not of that form.
std::optional<std::int32_t> prefixed_number(std::string_view text, std::string_view prefix);

// A memory 1-64 as typed; UsageError for anything else.
MemoryIndex memory_argument(const std::string& text);

}  // namespace czlib::verbs
