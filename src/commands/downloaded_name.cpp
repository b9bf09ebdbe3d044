/*
 * Finds a name for a tone that arrived as 128 bytes without one. Three sources are tried in order:
 * the name table, a bank record with the same bytes, and a name made from the model and location,
 * so there is always a result. naming_ground gathers the first two from disk before the naming,
 * and name_source_text later puts the source into words for a report. For a model that sends
 * names, nothing is read and the tone is left alone.
 */
#include "commands/downloaded_name.h"

#include <algorithm>

#include "store/names_file.h"
#include "store/patch_bank.h"

namespace czlib {

DownloadedName downloaded_name(const cz::ModelInfo& model, std::uint8_t location, const Tone& tone, const NameTable& names,
                               std::span<const Tone> bank) {
    DownloadedName given;
    // A location can have no memory position, or one past the 64 entries of the table; both go on
    // to the bank, as does a blank entry.
    std::optional<int> entry = cz::memory_position(model, location);
    if (entry && *entry < memory_locations && !is_blank_name(name_entry(names, *entry))) {
        auto name = name_entry(names, *entry);
        std::copy(name.begin(), name.end(), given.name.begin());
        given.from = DownloadedName::From::name_table;
        return given;
    }
    for (std::size_t i = 0; i < bank.size(); ++i) {
        if (!std::equal(tone.begin(), tone.begin() + name_offset, bank[i].begin())) continue;
        auto name = tone_name(bank[i]);
        // A match without a name is passed over, since a later record with the same bytes may have
        // one.
        if (is_blank_name(name)) continue;
        std::copy(name.begin(), name.end(), given.name.begin());
        given.from = DownloadedName::From::bank;
        // The index counts from 0 and the reported number from 1: index 11 is told as record 12.
        given.record = RecordIndex(i);
        return given;
    }
    // Spaces go in first because the made name may be shorter than the field; a longer one is cut
    // to name_length.
    given.name.fill(' ');
    const std::string made = cz::location_tone_name(model, location);
    std::copy_n(made.begin(), std::min(made.size(), name_length), given.name.begin());
    given.from = DownloadedName::From::location;
    return given;
}

std::optional<DownloadedName> name_downloaded_tone(const cz::ModelInfo& model, std::uint8_t location, Tone& tone,
                                                   const NameTable& names, std::span<const Tone> bank) {
    if (model.tone_form == cz::ToneForm::named) return std::nullopt;
    DownloadedName given = downloaded_name(model, location, tone, names, bank);
    // Only the name bytes change; the 128 bytes before them stay as received.
    std::copy(given.name.begin(), given.name.end(), tone.begin() + name_offset);
    return given;
}

std::vector<Tone> naming_bank(const cz::ModelInfo& model) {
    if (model.tone_form == cz::ToneForm::named) return {};
    return read_all_records();
}

NamingGround naming_ground(const cz::ModelInfo& model) {
    NamingGround ground;
    if (model.tone_form == cz::ToneForm::named) return ground;
    load_names(ground.names);
    ground.bank = naming_bank(model);
    return ground;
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
