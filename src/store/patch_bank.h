#pragma once
// The patch bank file CZPATCH.DAT: headerless 144-byte tone records, viewed
// in banks of 64, with its backup CZPBAK.DAT made before every change.
// Record numbers count from 1 on screen and in libraries; the records taken
// here are RecordIndex. A remainder shorter than a record at the end
// of the file is kept as it is and never counted as a record. A missing
// CZPATCH.DAT reads as an empty bank and is created when the first tone is
// stored. Every failure raises FileError; every change takes the writer and
// is one step (platform/files/files.h: edit_file): a kill or a failure at
// any instant leaves the bank as it was or as it is to become.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/numbering.h"
#include "core/tone.h"
#include "store/collection.h"

namespace czlib {

inline constexpr char patch_file[] = "CZPATCH.DAT";
inline constexpr char patch_backup_file[] = "CZPBAK.DAT";

inline constexpr int records_per_bank = 64;
inline constexpr std::uint64_t bank_bytes = records_per_bank * tone_size;
// Record numbers are signed 16-bit in libraries and dialogues.
inline constexpr std::int16_t most_records_offered = 32767;

// The length of CZPATCH.DAT in bytes (0 when it is missing).
std::uint64_t patch_file_length();

// The number of whole records in CZPATCH.DAT (0 when it is missing).
std::uint64_t record_count();

// The record at `index`, or nothing when the file holds no whole record
// there (an index before the first, a record past the end or the short remainder).
std::optional<Tone> read_patch(RecordIndex index);

// The whole records of bank bank_index + 1, as many as the file holds there.
std::vector<Tone> read_bank(int bank_index);

// Every whole record of CZPATCH.DAT, read in one go.
std::vector<Tone> read_all_records();

// Writes `tone` as the record at `index` (from the first on); the record just
// past the last one appends, and a missing file is created. See write_records.
void write_patch(const CollectionWriter& writer, RecordIndex index, const Tone& tone);

// Writes `tones` as the records from `first` on, in one change. When it
// fails the bank is as it was and the FileError says so.
void write_records(const CollectionWriter& writer, RecordIndex first, const std::vector<Tone>& tones);

// Makes CZPBAK.DAT the bank as it is (see back_up).
void backup_patches(const CollectionWriter& writer);

// Deletes the record at `record` after a backup: the last whole record is cut
// off the file, any other becomes an emptied slot of zero bytes.
void delete_record(const CollectionWriter& writer, RecordIndex record);

// A record of zero bytes, left by a deletion.
bool is_emptied_slot(const Tone& tone);

// Makes `backup` the file `file` as it is, before a change to `file`, without
// a copy (platform/files/files.h: link_backup), so that the backup is either
// the old one or the whole file, never a part. A missing `file` makes no
// backup and keeps the old one. When `file` cannot be read or is refused it
// throws with the old backup in place, saying that `file` was left unchanged,
// and the change it was to precede must not be made. Serves every backed-up file.
void back_up(const CollectionWriter& writer, const char* file, const char* backup);

}  // namespace czlib
