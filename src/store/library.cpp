/*
 * Turns fixed-size library records into arrays of signed record numbers and back. Reads go
 * straight to the file, while writes go through a CollectionWriter. The search for a record's uses
 * loads the file one library at a time through read_library.
 */
#include "store/library.h"

#include <vector>

#include "platform/files/files.h"
#include "store/patch_bank.h"

namespace czlib {

namespace {

std::uint64_t library_offset(int index) { return static_cast<std::uint64_t>(index) * library_size; }

}  // namespace

Library read_library(int index) {
    std::vector<std::uint8_t> bytes = read_at(library_file, library_offset(index), library_size);
    // A short or empty read is padded here, so the loop can index all 128 bytes.
    bytes.resize(library_size, 0);
    Library entries{};
    for (std::size_t k = 0; k < entries.size(); ++k)
        entries[k] = static_cast<std::int16_t>(bytes[2 * k] | bytes[2 * k + 1] << 8);
    return entries;
}

void write_library(const CollectionWriter& writer, int index, const Library& entries) {
    std::array<std::uint8_t, library_size> bytes{};
    for (std::size_t k = 0; k < entries.size(); ++k) {
        // Made unsigned first, so that the shift brings in no sign bits: 300 (0x012C) is stored as
        // 2C 01.
        auto value = static_cast<std::uint16_t>(entries[k]);
        bytes[2 * k] = static_cast<std::uint8_t>(value & 0xFF);
        bytes[2 * k + 1] = static_cast<std::uint8_t>(value >> 8);
    }
    writer.change(own::libraries, FileEdit{.offset = library_offset(index), .bytes = bytes});
}

std::vector<RecordUse> libraries_using(RecordIndex record) {
    std::vector<RecordUse> uses;
    const std::uint64_t length = file_length(library_file).value_or(0);
    // Rounds up so that a partial last library is searched too: 200 bytes give (200 + 127) / 128 =
    // 2.
    const auto libraries = static_cast<int>((length + library_size - 1) / library_size);
    for (int index = 0; index < libraries; ++index) {
        const Library entries = read_library(index);
        RecordUse use{index, {}};
        for (std::size_t k = 0; k < entries.size(); ++k)
            if (entries[k] == record.number()) use.memories.emplace_back(k);
        if (!use.memories.empty()) uses.push_back(std::move(use));
    }
    return uses;
}

}  // namespace czlib
