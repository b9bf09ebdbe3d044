#pragma once
// The patch bank file CZPATCH.DAT: headerless 144-byte tone records, shown
// in banks of 64, with its backup CZPBAK.DAT made before every change.
// Record numbers count from 1 on screen and in libraries; the indices taken
// here are the number minus one. A file written by the DOS program works as
// it is, a remainder shorter than a record included (it is never counted as
// a record). A missing CZPATCH.DAT reads as an empty bank and is created when
// the first tone is stored. Every failure raises FileError.

#include <cstdint>

#include "core/tone.h"

namespace czlib {

class Console;

inline constexpr char patch_file[] = "CZPATCH.DAT";
inline constexpr char patch_backup_file[] = "CZPBAK.DAT";

inline constexpr int records_per_bank = 64;
inline constexpr std::uint64_t bank_bytes = records_per_bank * tone_size;
// The record dialogue counts in signed 16 bits: larger files offer only
// their first records.
inline constexpr std::int16_t most_records_offered = 32767;
// The bank prompt offers banks 1 to 32.
inline constexpr std::int16_t banks_offered = 32;

// The number of whole records in CZPATCH.DAT (0 when it is missing).
std::uint64_t record_count();

// Reads record index + 1 into `tone`. Returns false, with the bytes that are
// not there read as 0, when the file holds no whole record there (a
// negative index, a record past the end or the short remainder).
[[nodiscard]] bool read_patch(std::int32_t index, Tone& tone);

// Reads record index + 1 where the dialogue has offered it: a record that is
// not there (the file has shrunk since) raises FileError.
Tone read_offered_patch(std::int32_t index);

// Writes `tone` as record index + 1 (index >= 0); the record just past the
// last one appends, and a missing file is created.
void write_patch(std::int32_t index, const Tone& tone);

// Clears the screen and lists bank bank_index + 1 (names of whole records,
// bare labels after the last). Returns the file's length in bytes.
std::uint64_t show_bank(Console& console, int bank_index);

// The record dialogue: the number of an existing record, with `allow_new`
// also the one just past the last until the user picks a bank to look at,
// or 0 when the user quits.
std::int16_t choose_disk_patch(Console& console, bool allow_new);

// Copies CZPATCH.DAT to CZPBAK.DAT. When the copy cannot be made whole it
// throws, and the change it was to precede must not be made.
void backup_patches();

// Menu choice 4: choose a record and delete it. The last whole record is
// cut off the file; any other becomes an emptied slot of zero bytes.
void delete_patch(Console& console);

// Copies `file` to `backup` before a change to `file`; a failure says that
// `file` was left unchanged. Serves both backed-up files.
void back_up(const char* file, const char* backup);

}  // namespace czlib
