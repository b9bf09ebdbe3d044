#include "store/patch_bank.h"

#include <algorithm>
#include <string>

#include "core/errors.h"
#include "platform/files/files.h"

namespace czlib {

namespace {

std::uint64_t record_offset(std::int32_t index) { return static_cast<std::uint64_t>(index) * tone_size; }

}  // namespace

std::uint64_t patch_file_length() { return file_length(patch_file).value_or(0); }

std::uint64_t record_count() { return patch_file_length() / tone_size; }

std::optional<Tone> read_patch(std::int32_t index) {
    if (index < 0) return std::nullopt;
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

void write_patch(std::int32_t index, const Tone& tone) {
    if (index < 0) throw FileError(patch_file, "there is no record " + std::to_string(static_cast<std::int64_t>(index) + 1));
    write_at(patch_file, record_offset(index), tone);
}

void back_up(const char* file, const char* backup) {
    try {
        copy_file(file, backup);
    } catch (const FileError& failure) {
        throw FileError(file, std::string("not changed: ") + failure.what());
    }
}

void backup_patches() { back_up(patch_file, patch_backup_file); }

void delete_record(std::int32_t record) {
    backup_patches();
    std::uint64_t length = patch_file_length();
    if (static_cast<std::uint64_t>(record) == length / tone_size) {
        // One step, so that a failure cannot leave the file shorter than it
        // is to become; a remainder after the record stays, as it would in a
        // copy from the backup.
        truncate_file(patch_file, length - tone_size);
    } else {
        write_patch(record - 1, Tone{});
    }
}

bool is_emptied_slot(const Tone& tone) {
    return std::all_of(tone.begin(), tone.end(), [](std::uint8_t byte) { return byte == 0; });
}

}  // namespace czlib
