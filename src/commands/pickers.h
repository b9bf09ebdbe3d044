#pragma once
// The list screens and choice dialogues the menu choices share: a disk bank
// and the record dialogue, a library and the library dialogue, the names in
// the instrument's memory.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/models.h"
#include "core/numbering.h"
#include "core/tone.h"

namespace czlib {

class Console;

// The bank prompt offers banks 1 to 32.
inline constexpr std::int16_t banks_offered = 32;

// Clears the screen and lists bank bank_index + 1 (names of whole records,
// bare labels after the last). Returns the patch bank file's length in bytes.
std::uint64_t show_bank(Console& console, int bank_index);

// The record dialogue: the number (from 1, as typed) of an existing record, with `allow_new`
// also the one just past the last until the user picks a bank to look at,
// or 0 when the user quits. `records_listed`, when given, gets the number of
// records the file held when the dialogue last listed a bank, so that a
// change made later can tell whether another czlib has changed the file since.
std::int16_t choose_disk_patch(Console& console, bool allow_new, std::uint64_t* records_listed = nullptr);

// The record of the number the dialogue returned. The file can have shrunk
// since its bank was listed: a record no longer there raises Error, since
// zero bytes in place of the missing ones would pass for a tone.
Tone read_chosen_record(RecordIndex record);

// Throws Error "record N is an emptied slot: it holds no tone" when `tone`,
// read from `record`, is one: it is no tone to send, show or compare.
void refuse_emptied_slot(RecordIndex record, const Tone& tone);

// Clears the screen and lists library index + 1.
void show_library(Console& console, int index);

// The library dialogue: the chosen library number 1-64, or 0 to quit.
std::int16_t choose_library(Console& console);

// Clears the screen and lists the names of the instrument's memories as
// its panel numbers them: the CZ-1's 64, a CZ-101's internal 1-16, with the
// presets and the cartridge it can be read from named on the title row.
void show_cz_names(Console& console, const NameTable& names, const cz::ModelInfo& model = cz::model_info(cz::Model::cz1));

// What a memory prompt offers: the memories a tone can be sent to, or also
// those it can only be read from (presets, a cartridge).
enum class MemoryUse { write, read };

// The numbers a memory prompt takes, as the panel numbers them: "1-64",
// "1-16, P1-P16", "96-99, P0-P95". A cartridge is named only on the title
// row of show_cz_names: it answers only when one is in.
std::string memory_ranges(const cz::ModelInfo& model, MemoryUse use);

// Reads a memory of the model at the cursor: on the CZ-1 a number 1-64, on
// the others its panel's label ("5", "P5", "C5"), refusing with the reason
// below the prompt a memory the model does not have or, for MemoryUse::write,
// one it only reads from. Returns the location pp, or nothing for 0 or Esc.
std::optional<std::uint8_t> read_memory(Console& console, const cz::ModelInfo& model, MemoryUse use);

// Asks "<question> (<ranges>) or (0) to quit : " and reads the memory as read_memory does.
std::optional<std::uint8_t> choose_memory(Console& console, const cz::ModelInfo& model, MemoryUse use, std::string_view question);

}  // namespace czlib
