#pragma once
// The patch bank file CZPATCH.DAT: headerless 144-byte tone records, viewed
// in banks of 64, with its backup CZPBAK.DAT made in every change.
// Record numbers count from 1 on screen and in libraries; the records taken
// here are RecordIndex. A remainder shorter than a record at the end
// of the file is never counted as a record and stays at the end through
// every change: records appended go before it, and the last record's
// deletion leaves it after the record before. A missing
// CZPATCH.DAT reads as an empty bank and is created when the first tone is
// stored. Every failure raises FileError; every change takes the writer and
// is one step with its backup (CollectionWriter::change): a kill or a failure
// at any instant leaves the bank as it was or as it is to become.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/numbering.h"
#include "core/tone.h"
#include "store/collection.h"

namespace czlib {

inline constexpr int records_per_bank = 64;
inline constexpr std::uint64_t bank_bytes = records_per_bank * tone_size;
// Record numbers are signed 16-bit in libraries and dialogues.
inline constexpr std::int16_t most_records_offered = 32767;

// The length of CZPATCH.DAT in bytes (0 when it is missing).
std::uint64_t patch_file_length();

// The number of whole records in CZPATCH.DAT (0 when it is missing). A file
// of more than most_records_offered records is refused (FileError) before
// any of it is read, so that no job holds more than that many in memory.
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

// Writes `tones` as the records from `first` on, in one change, in which
// CZPBAK.DAT becomes the bank as it was. When it fails the FileError says
// what state the bank and its backup are in.
CollectionWriter::BackupMade write_records(const CollectionWriter& writer, RecordIndex first, const std::vector<Tone>& tones);
// The same, keeping the backup an earlier change of this run made.
void write_records(const CollectionWriter& writer, const CollectionWriter::BackupMade& made, RecordIndex first,
                   const std::vector<Tone>& tones);

// Deletes the record at `record` in one change with its backup: the last
// whole record is cut off the file, any other becomes an emptied slot of zero bytes.
void delete_record(const CollectionWriter& writer, RecordIndex record);

// A record of zero bytes, left by a deletion.
bool is_emptied_slot(const Tone& tone);

}  // namespace czlib
