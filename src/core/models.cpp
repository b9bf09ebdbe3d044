#include "core/models.h"

#include <stdexcept>

#include "core/cz_models.h"
#include "core/tone.h"
#include "core/wire.h"

namespace czlib::cz {

namespace {

constexpr std::uint8_t cz1_codes[] = {send_request_101, send_request, send_request_operation,
                                      take_request_101, take_request, take_request_operation};
// The CZ-101 and 1000 also answer 0x19 and 0x40-0x42, which carry no tone.
constexpr std::uint8_t cz101_codes[] = {send_request_101, 0x19, take_request_101, 0x40, 0x41, 0x42};
constexpr std::uint8_t tone_codes_101[] = {send_request_101, take_request_101};

constexpr MemoryBlock cz1_memories{.first = 0x00, .count = memory_locations, .banks_of_eight = true};
constexpr MemoryBlock cz101_memories{.first = cz101_internal_first, .count = cz101_internal_memories};
constexpr MemoryBlock cz101_presets{.first = 0x00, .count = 16, .prefix = "P"};
constexpr MemoryBlock cz101_cartridge{.first = 0x40, .count = 16, .prefix = "C"};
constexpr MemoryBlock cz5000_memories{.first = cz101_internal_first, .count = 32};
constexpr MemoryBlock cz5000_presets{.first = 0x00, .count = 32, .prefix = "P"};
constexpr MemoryBlock cz230s_memories{.first = 0x60, .count = 4, .first_number = 96};
constexpr MemoryBlock cz230s_presets{.first = 0x00, .count = 96, .first_number = 0};

constexpr ModelInfo cz101_family(Model model, std::string_view name, std::string_view script_name, bool hangs) {
    return {.model = model,
            .name = name,
            .script_name = script_name,
            .tone_form = ToneForm::unnamed,
            .codes = cz101_codes,
            .memories = cz101_memories,
            .presets = cz101_presets,
            .cartridge = cz101_cartridge,
            .edit_buffer = edit_buffer,
            .names = false,
            .operation_memories = false,
            .ignores_location_bit_4 = true,
            .exchange_form = ExchangeForm::stepwise,
            .hangs_on_combined = hangs};
}

constexpr ModelInfo cz5000_family(Model model, std::string_view name, std::string_view script_name) {
    return {.model = model,
            .name = name,
            .script_name = script_name,
            .tone_form = ToneForm::unnamed,
            .codes = tone_codes_101,
            .memories = cz5000_memories,
            .presets = cz5000_presets,
            .cartridge = std::nullopt,
            .edit_buffer = edit_buffer,
            .names = false,
            .operation_memories = false,
            .ignores_location_bit_4 = false,
            .exchange_form = ExchangeForm::combined,
            .hangs_on_combined = false};
}

constexpr ModelInfo the_models[] = {
    {.model = Model::cz1,
     .name = "CZ-1",
     .script_name = "cz1",
     .tone_form = ToneForm::named,
     .codes = cz1_codes,
     .memories = cz1_memories,
     .presets = std::nullopt,
     .cartridge = std::nullopt,
     .edit_buffer = edit_buffer,
     .names = true,
     .operation_memories = true,
     .ignores_location_bit_4 = false,
     .exchange_form = ExchangeForm::combined,
     .hangs_on_combined = false},
    cz101_family(Model::cz101, "CZ-101", "cz101", false),
    cz101_family(Model::cz1000, "CZ-1000", "cz1000", true),
    cz5000_family(Model::cz3000, "CZ-3000", "cz3000"),
    cz5000_family(Model::cz5000, "CZ-5000", "cz5000"),
    {.model = Model::cz230s,
     .name = "CZ-230S",
     .script_name = "cz230s",
     .tone_form = ToneForm::unnamed,
     .codes = tone_codes_101,
     .memories = cz230s_memories,
     .presets = cz230s_presets,
     .cartridge = std::nullopt,
     .edit_buffer = std::nullopt,  // 0x60 is user memory 96
     .names = false,
     .operation_memories = false,
     .ignores_location_bit_4 = false,
     .exchange_form = ExchangeForm::combined,
     .hangs_on_combined = false},
};

constexpr std::uint8_t location_bit_4 = 0x10;

}  // namespace

std::span<const ModelInfo> models() { return the_models; }

const ModelInfo& model_info(Model model) {
    for (const ModelInfo& info : the_models)
        if (info.model == model) return info;
    throw std::logic_error("a model without an entry in the table");
}

std::optional<Model> model_named(std::string_view script_name) {
    for (const ModelInfo& info : the_models)
        if (info.script_name == script_name) return info.model;
    return std::nullopt;
}

std::string model_script_names() {
    std::string names;
    for (const ModelInfo& info : the_models) {
        if (!names.empty()) names += ", ";
        names += info.script_name;
    }
    return names;
}

bool answers_code(const ModelInfo& info, std::uint8_t code) {
    for (std::uint8_t answered : info.codes)
        if (answered == code) return true;
    return false;
}

std::uint8_t reached_location(const ModelInfo& info, std::uint8_t location) {
    return info.ignores_location_bit_4 ? static_cast<std::uint8_t>(location & ~location_bit_4) : location;
}

LocationUse location_use(const ModelInfo& info, std::uint8_t location) {
    if (info.memories.holds(location)) return LocationUse::memory;
    if (info.presets && info.presets->holds(location)) return LocationUse::preset;
    if (info.cartridge && info.cartridge->holds(location)) return LocationUse::cartridge;
    if (info.edit_buffer && *info.edit_buffer == location) return LocationUse::edit_buffer;
    return LocationUse::none;
}

std::string panel_label(const MemoryBlock& block, std::uint8_t location) {
    int offset = location - block.first;
    if (block.banks_of_eight) return std::string(1, static_cast<char>('A' + offset / 8)) + std::to_string(offset % 8 + 1);
    return std::string(block.prefix) + std::to_string(block.first_number + offset);
}

}  // namespace czlib::cz
