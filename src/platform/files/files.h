#pragma once
// Whole-block file operations on the fixed-name files in the current
// directory. Each opens the file, does its one job, checks every step and
// closes the file again; a failure raises FileError naming the file and the
// system's reason.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace czlib {

// The file's length in bytes, or nothing when it does not exist.
std::optional<std::uint64_t> file_length(const std::string& file);

// Up to `size` bytes from `offset`: fewer, or none, past the end of the file.
// A missing file reads as empty.
std::vector<std::uint8_t> read_at(const std::string& file, std::uint64_t offset, std::size_t size);

// Writes `bytes` at `offset`, creating the file when it is missing. A write
// past the end leaves zero bytes between the old end and `offset`.
void write_at(const std::string& file, std::uint64_t offset, std::span<const std::uint8_t> bytes);

// Replaces `file` with exactly `bytes` (created or truncated).
void write_whole(const std::string& file, std::span<const std::uint8_t> bytes);

// Makes `to` a complete copy of `from` (a missing `from` copies as empty) and
// flushes it to the disk, so that it can be trusted before `from` changes.
void copy_file(const std::string& from, const std::string& to);

// Cuts the file to `length` bytes in one step.
void truncate_file(const std::string& file, std::uint64_t length);

}  // namespace czlib
