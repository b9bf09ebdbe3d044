#pragma once
// The name a tone gets when it comes from a model without names: the
// instrument sends its 128 bytes alone, so czlib gives it the name it knows.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>
#include <string>

#include "core/models.h"
#include "core/numbering.h"
#include "core/tone.h"

namespace czlib {

struct DownloadedName {
    enum class From {
        name_table,  // the name czlib last sent to that memory
        bank,        // the record with the same 128 bytes
        location,    // the model and the memory: "CZ101 INT 05"
    };
    std::array<std::uint8_t, name_length> name{};
    From from = From::location;
    std::optional<RecordIndex> record;  // From::bank: that record
};

// The name for `tone`, downloaded from `location` of a model without names:
// the entry of `names` for that memory when it holds one, else the name of
// the first record of `bank` (the records from 1) with the same 128 bytes,
// else the model and the location.
DownloadedName downloaded_name(const cz::ModelInfo& model, std::uint8_t location, const Tone& tone, const NameTable& names,
                               std::span<const Tone> bank);

// Names `tone`, just downloaded from `location`, when the model sent it
// without a name, as downloaded_name says, and returns how it was named.
// None: the model sends names, and the tone keeps its own.
std::optional<DownloadedName> name_downloaded_tone(const cz::ModelInfo& model, std::uint8_t location, Tone& tone,
                                                   const NameTable& names, std::span<const Tone> bank);

// The records a tone downloaded from `model` is named against: the bank as
// it is now for a model without names, nothing for one whose tones come
// named (the file is then not read). Throws FileError.
std::vector<Tone> naming_bank(const cz::ModelInfo& model);

// What a tone downloaded from `model` is named against: CZPATCH.NAM and
// naming_bank, read only for a model without names. Throws FileError.
struct NamingGround {
    NameTable names{};
    std::vector<Tone> bank;
};
NamingGround naming_ground(const cz::ModelInfo& model);

// Where the name `given` to the tone from `location` came from, for a
// report: "named as CZPATCH.NAM names memory 5, the name czlib last sent
// there", "named as record 12, which holds the same 128 bytes", "named after
// the model and location: the CZ-101 sends no name".
std::string name_source_text(const cz::ModelInfo& model, std::uint8_t location, const DownloadedName& given);

}  // namespace czlib
