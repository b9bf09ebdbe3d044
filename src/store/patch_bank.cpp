#include "store/patch_bank.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "core/errors.h"
#include "platform/files.h"
#include "shell/console_routines.h"

namespace czlib {

namespace {

std::uint64_t record_offset(std::int32_t index) { return static_cast<std::uint64_t>(index) * tone_size; }

std::int16_t records_offered(std::uint64_t records) {
    return static_cast<std::int16_t>(std::min<std::uint64_t>(records, most_records_offered));
}

FileError no_such_record(std::int32_t index) {
    return FileError(patch_file, "there is no record " + std::to_string(static_cast<std::int64_t>(index) + 1));
}

}  // namespace

std::uint64_t record_count() { return file_length(patch_file).value_or(0) / tone_size; }

bool read_patch(std::int32_t index, Tone& tone) {
    tone.fill(0);
    if (index < 0) return false;
    std::vector<std::uint8_t> bytes = read_at(patch_file, record_offset(index), tone_size);
    std::copy(bytes.begin(), bytes.end(), tone.begin());
    return bytes.size() == tone_size;
}

Tone read_offered_patch(std::int32_t index) {
    Tone tone;
    if (!read_patch(index, tone)) throw no_such_record(index);
    return tone;
}

void write_patch(std::int32_t index, const Tone& tone) {
    if (index < 0) throw no_such_record(index);
    write_at(patch_file, record_offset(index), tone);
}

std::uint64_t show_bank(Console& console, int bank_index) {
    console.clear_screen();
    std::uint64_t length = file_length(patch_file).value_or(0);
    std::vector<std::uint8_t> bank = read_at(patch_file, static_cast<std::uint64_t>(bank_index) * bank_bytes, bank_bytes);
    console.printf("List of Patches on Disk from Bank #%d:", bank_index + 1);
    std::size_t whole_records = bank.size() / tone_size;
    for (int i = 0; i < records_per_bank; ++i) {
        grid_label(console, i, bank_index * records_per_bank);
        if (static_cast<std::size_t>(i) >= whole_records) continue;
        const char* name = reinterpret_cast<const char*>(bank.data() + i * tone_size + name_offset);
        console.print_glyphs(std::string_view(name, name_length));
    }
    return length;
}

std::int16_t choose_disk_patch(Console& console, bool allow_new) {
    std::uint64_t records = show_bank(console, 0) / tone_size;
    if (allow_new) ++records;
    std::int16_t record = 0;
    std::int16_t bank = 0;
    do {
        clear_prompt(console);
        std::int16_t offered = records_offered(records);
        console.printf("Choose a CZ patch to use (1-%d) or (0) to change disk banks or quit : ", offered);
        record = read_number(console, 0, offered);
        if (record == 0) {
            clear_prompt(console);
            console.print("Choose which disk bank to look at (1-32) or (0) to quit : ");
            bank = read_number(console, 0, banks_offered);
            // Once a bank has been chosen only existing records are offered.
            if (bank != 0) records = show_bank(console, bank - 1) / tone_size;
        }
    } while (record == 0 && bank != 0);
    return record;
}

void back_up(const char* file, const char* backup) {
    try {
        copy_file(file, backup);
    } catch (const FileError& failure) {
        throw FileError(file, std::string("not changed: ") + failure.what());
    }
}

void backup_patches() { back_up(patch_file, patch_backup_file); }

void delete_patch(Console& console) {
    std::int16_t record = choose_disk_patch(console, false);
    if (record == 0) return;
    backup_patches();
    std::uint64_t length = file_length(patch_file).value_or(0);
    if (static_cast<std::uint64_t>(record) == length / tone_size) {
        // One step, so that a failure cannot leave the file shorter than it
        // is to become; the bytes left are those the copy from the backup
        // would leave, a remainder after the record included.
        truncate_file(patch_file, length - tone_size);
    } else {
        write_patch(record - 1, Tone{});
    }
}

}  // namespace czlib
