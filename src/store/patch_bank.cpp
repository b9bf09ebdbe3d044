/*
 * Reads and writes fixed-size tone records, each placed at its index times tone_size. Reads go
 * straight to the file and drop a partial record. Writes flatten the tones to bytes and hand them
 * to the CollectionWriter with tone_size as the unit. Deletion either shortens the file or writes
 * a zero record through write_patch.
 */
#include "store/patch_bank.h"

#include <algorithm>
#include <string>

#include "core/errors.h"
#include "platform/files/files.h"

namespace czlib {

namespace {

// A negative index would wrap to a huge offset here, so read_patch and write_patch test for one
// first.
std::uint64_t record_offset(RecordIndex index) { return static_cast<std::uint64_t>(index.index()) * tone_size; }

std::vector<std::uint8_t> record_bytes(const std::vector<Tone>& tones) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(tones.size() * tone_size);
    for (const Tone& tone : tones) bytes.insert(bytes.end(), tone.begin(), tone.end());
    return bytes;
}

}  // namespace

std::uint64_t patch_file_length() { return file_length(patch_file).value_or(0); }

std::uint64_t record_count() {
    const std::uint64_t count = patch_file_length() / tone_size;
    // Past what record numbers reach, no job could name the records it read; none reads them.
    constexpr auto most = static_cast<std::uint64_t>(most_records_offered);
    // The limit of 32,767 records is 4,718,448 bytes. One whole record more is refused, but a
    // shorter remainder is not, as the division above drops it.
    if (count > most)
        throw FileError(patch_file, "refused: it holds " + std::to_string(count) + " records, more than the " + std::to_string(most) +
                                        " record numbers reach; nothing was read (its first " + std::to_string(most * tone_size) +
                                        " bytes hold the records that have numbers)");
    return count;
}

std::optional<Tone> read_patch(RecordIndex index) {
    if (index.index() < 0) return std::nullopt;
    std::vector<std::uint8_t> bytes = read_at(patch_file, record_offset(index), tone_size);
    if (bytes.size() != tone_size) return std::nullopt;
    Tone tone;
    std::copy(bytes.begin(), bytes.end(), tone.begin());
    return tone;
}

std::vector<Tone> read_bank(int bank_index) {
    std::vector<std::uint8_t> bytes = read_at(patch_file, static_cast<std::uint64_t>(bank_index) * bank_bytes, bank_bytes);
    // The division drops a partial record: 300 bytes read give 2 tones.
    std::vector<Tone> tones(bytes.size() / tone_size);
    for (std::size_t i = 0; i < tones.size(); ++i)
        std::copy_n(bytes.begin() + static_cast<long>(i * tone_size), tone_size, tones[i].begin());
    return tones;
}

std::vector<Tone> read_all_records() {
    // Straight into the records: a tone is 144 bytes with nothing between them.
    static_assert(sizeof(Tone) == tone_size);
    // record_count throws for a file over the limit, so the size of this allocation is bounded
    // before it is made.
    std::vector<Tone> tones(static_cast<std::size_t>(record_count()));
    std::size_t got = read_into(patch_file, 0, std::span(reinterpret_cast<std::uint8_t*>(tones.data()), tones.size() * tone_size));
    // Goes by the bytes actually read, in case the file became shorter after it was counted.
    tones.resize(got / tone_size);
    return tones;
}

void write_patch(const CollectionWriter& writer, RecordIndex index, const Tone& tone) {
    if (index.index() < 0) throw FileError(patch_file, "there is no record " + std::to_string(index.number()));
    write_records(writer, index, {tone});
}

CollectionWriter::BackupMade write_records(const CollectionWriter& writer, RecordIndex first, const std::vector<Tone>& tones) {
    const std::vector<std::uint8_t> bytes = record_bytes(tones);
    return writer.change(own::bank, FileEdit{.offset = record_offset(first), .bytes = bytes, .unit = tone_size});
}

// Takes the BackupMade that the other overload returned, so that several writes of one run share
// the backup from before the first.
void write_records(const CollectionWriter& writer, const CollectionWriter::BackupMade& made, RecordIndex first,
                   const std::vector<Tone>& tones) {
    const std::vector<std::uint8_t> bytes = record_bytes(tones);
    writer.change_keeping(made, FileEdit{.offset = record_offset(first), .bytes = bytes, .unit = tone_size});
}

void delete_record(const CollectionWriter& writer, RecordIndex record) {
    std::uint64_t length = file_length(writer.path(patch_file)).value_or(0);
    // Numbers count from 1, so the last whole record's number equals the count: for 300 bytes, 300
    // / 144 = 2, and deleting record 2 cuts at offset 144.
    if (static_cast<std::uint64_t>(record.number()) == length / tone_size) {
        // A remainder after the record stays at the end of the file.
        writer.change(own::bank, FileEdit{.cut_to = record_offset(record), .unit = tone_size});
    } else {
        // Zeroed in place, because closing the gap would shift the later records away from the
        // numbers that libraries hold.
        write_patch(writer, record, Tone{});
    }
}

bool is_emptied_slot(const Tone& tone) {
    return std::all_of(tone.begin(), tone.end(), [](std::uint8_t byte) { return byte == 0; });
}

}  // namespace czlib
