#include "store/patch_bank.h"

#include <algorithm>
#include <string>

#include "core/errors.h"
#include "platform/files/files.h"

namespace czlib {

namespace {

std::uint64_t record_offset(RecordIndex index) { return static_cast<std::uint64_t>(index.index()) * tone_size; }

}  // namespace

std::uint64_t patch_file_length() { return file_length(patch_file).value_or(0); }

std::uint64_t record_count() { return patch_file_length() / tone_size; }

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
    std::vector<Tone> tones(bytes.size() / tone_size);
    for (std::size_t i = 0; i < tones.size(); ++i)
        std::copy_n(bytes.begin() + static_cast<long>(i * tone_size), tone_size, tones[i].begin());
    return tones;
}

std::vector<Tone> read_all_records() {
    // Straight into the records: a tone is 144 bytes with nothing between them.
    static_assert(sizeof(Tone) == tone_size);
    std::vector<Tone> tones(static_cast<std::size_t>(record_count()));
    std::size_t got = read_into(patch_file, 0, std::span(reinterpret_cast<std::uint8_t*>(tones.data()), tones.size() * tone_size));
    tones.resize(got / tone_size);
    return tones;
}

void write_patch(const CollectionWriter& writer, RecordIndex index, const Tone& tone) {
    if (index.index() < 0) throw FileError(patch_file, "there is no record " + std::to_string(index.number()));
    write_records(writer, index, {tone});
}

void write_records(const CollectionWriter& writer, RecordIndex first, const std::vector<Tone>& tones) {
    const std::string bank = writer.path(patch_file);
    const std::uint64_t old_length = file_length(bank).value_or(0);
    const std::uint64_t offset = record_offset(first);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(tones.size() * tone_size);
    for (const Tone& tone : tones) bytes.insert(bytes.end(), tone.begin(), tone.end());
    // What the write goes over inside the old file, to be put back on failure.
    std::vector<std::uint8_t> written_over;
    if (offset < old_length) written_over = read_at(bank, offset, static_cast<std::size_t>(std::min<std::uint64_t>(old_length - offset, bytes.size())));
    try {
        write_at(bank, offset, bytes);
    } catch (const FileError& failure) {
        try {
            // Only what the write changed is put back: a write refused at its
            // open has changed nothing.
            if (file_length(bank).value_or(0) != old_length) truncate_file(bank, old_length);
            if (read_at(bank, offset, written_over.size()) != written_over) write_at(bank, offset, written_over);
        } catch (const FileError& undo) {
            throw FileError(patch_file, failure.reason + "; putting it back failed too (" + undo.what() + "); " +
                                            patch_backup_file + " holds the bank as it was before");
        }
        throw FileError(patch_file, failure.reason + "; the bank is as it was");
    }
}

void back_up(const CollectionWriter& writer, const char* file, const char* backup) {
    try {
        copy_file(writer.path(file), writer.path(backup));
    } catch (const FileError& failure) {
        throw FileError(file, std::string("not changed: ") + failure.what());
    }
}

void backup_patches(const CollectionWriter& writer) { back_up(writer, patch_file, patch_backup_file); }

void delete_record(const CollectionWriter& writer, RecordIndex record) {
    backup_patches(writer);
    const std::string bank = writer.path(patch_file);
    std::uint64_t length = file_length(bank).value_or(0);
    if (static_cast<std::uint64_t>(record.number()) == length / tone_size) {
        // One step, so that a failure cannot leave the file shorter than it
        // is to become; a remainder after the record stays, as it would in a
        // copy from the backup.
        truncate_file(bank, length - tone_size);
    } else {
        write_patch(writer, record, Tone{});
    }
}

bool is_emptied_slot(const Tone& tone) {
    return std::all_of(tone.begin(), tone.end(), [](std::uint8_t byte) { return byte == 0; });
}

}  // namespace czlib
