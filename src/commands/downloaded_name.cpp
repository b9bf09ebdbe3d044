#include "commands/downloaded_name.h"

#include <algorithm>

#include "store/names_file.h"

namespace czlib {

namespace {

bool blank(std::span<const std::uint8_t> name) {
    return std::all_of(name.begin(), name.end(), [](std::uint8_t c) { return c == 0 || c == ' '; });
}

}  // namespace

DownloadedName downloaded_name(const cz::ModelInfo& model, std::uint8_t location, const Tone& tone, const NameTable& names,
                               std::span<const Tone> bank) {
    DownloadedName given;
    std::optional<int> entry = cz::memory_position(model, location);
    if (entry && *entry < memory_locations && !blank(name_entry(names, *entry))) {
        auto name = name_entry(names, *entry);
        std::copy(name.begin(), name.end(), given.name.begin());
        given.from = DownloadedName::From::name_table;
        return given;
    }
    for (std::size_t i = 0; i < bank.size(); ++i) {
        if (!std::equal(tone.begin(), tone.begin() + name_offset, bank[i].begin())) continue;
        auto name = tone_name(bank[i]);
        if (blank(name)) continue;
        std::copy(name.begin(), name.end(), given.name.begin());
        given.from = DownloadedName::From::bank;
        given.record = RecordIndex(i);
        return given;
    }
    given.name.fill(' ');
    const std::string made = cz::location_tone_name(model, location);
    std::copy_n(made.begin(), std::min(made.size(), name_length), given.name.begin());
    given.from = DownloadedName::From::location;
    return given;
}

Tone named_download(const cz::ModelInfo& model, std::uint8_t location, const Tone& tone, const NameTable& names,
                    std::span<const Tone> bank) {
    Tone named = tone;
    DownloadedName given = downloaded_name(model, location, tone, names, bank);
    std::copy(given.name.begin(), given.name.end(), named.begin() + name_offset);
    return named;
}

std::optional<DownloadedName> name_downloaded_tone(const cz::ModelInfo& model, std::uint8_t location, Tone& tone,
                                                   const NameTable& names, std::span<const Tone> bank) {
    if (model.tone_form == cz::ToneForm::named) return std::nullopt;
    DownloadedName given = downloaded_name(model, location, tone, names, bank);
    std::copy(given.name.begin(), given.name.end(), tone.begin() + name_offset);
    return given;
}

std::string name_source_text(const cz::ModelInfo& model, std::uint8_t location, const DownloadedName& given) {
    switch (given.from) {
    case DownloadedName::From::name_table:
        return std::string("named as ") + names_file + " names " + cz::location_text(model, location) +
               ", the name czlib last sent there";
    case DownloadedName::From::bank:
        return "named as record " + std::to_string(given.record.value_or(RecordIndex(0)).number()) +
               ", which holds the same 128 bytes";
    case DownloadedName::From::location: break;
    }
    return "named after the model and location: the " + std::string(model.name) + " sends no name";
}

}  // namespace czlib
