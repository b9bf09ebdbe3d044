#pragma once
// File operations. Each opens the file, does its one job, checks every step
// and closes the file again; a failure raises FileError naming the file and
// the system's reason.
//
// czlib's own data files (the fixed-name files in the current directory) are
// only ever regular files: they are opened without following a final symbolic
// link and without waiting (a FIFO or a device in their place would block or
// never end), and anything else in their place is refused by name with the
// reason. Files the user names (import and export) follow links, and "-"
// stands for standard input or output.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace czlib {

// --- czlib's own data files ---------------------------------------------------

// The data file's length in bytes, or nothing when it does not exist.
std::optional<std::uint64_t> file_length(const std::string& file);

// Up to `size` bytes from `offset`, in one read: fewer, or none, past the end
// of the file. A missing file reads as empty.
std::vector<std::uint8_t> read_at(const std::string& file, std::uint64_t offset, std::size_t size);

// The whole data file in one read; a missing file reads as empty.
std::vector<std::uint8_t> read_whole(const std::string& file);

// Reads into `into` from `offset`, in one read; returns how many bytes came
// (fewer, or none, past the end; none from a missing file).
std::size_t read_into(const std::string& file, std::uint64_t offset, std::span<std::uint8_t> into);

// Every change of a data file is one step: after a crash, a kill or a power
// cut at any instant the file holds its old content or its new one, never a
// part. The new content is made in a temporary file ".NAME.PID-N.tmp" beside
// it, flushed to the disk, renamed over the file, and the directory flushed;
// only then does the call return. A failure on the way removes the temporary
// file and leaves the file as it was. A replaced file keeps its permissions.

// How a data file's new content is made from its old: the old bytes up to
// `cut_to` (all of them when nothing), with `bytes` written over them at
// `offset`; a gap past the old end reads as zero bytes.
struct FileEdit {
    std::optional<std::uint64_t> cut_to = std::nullopt;
    std::uint64_t offset = 0;
    std::span<const std::uint8_t> bytes = {};
};

// Changes `file` by `edit` (see above); a missing file is made from nothing.
// A file with more than one name (a hard link) is refused before anything is
// written, unless its other name is `backup` (see link_backup).
void edit_file(const std::string& file, const FileEdit& edit, const std::optional<std::string>& backup);

// Replaces `file` with exactly `bytes` (see above).
void replace_file(const std::string& file, std::span<const std::uint8_t> bytes);

// Makes `backup` the data file `file` as it is now without a copy: a second
// name of the same file, made beside `backup` and renamed over it, so that
// `backup` is the old backup or the whole file at every instant. Every check
// that can refuse runs first, with the old backup untouched: `file` must be a
// regular file with no other name than `backup`, and `backup` no link nor
// anything but a regular file. Where the file system has no second names the
// backup is a flushed copy, made as replace_file does. A missing `file` makes
// no backup and keeps the old one: returns false.
bool link_backup(const std::string& file, const std::string& backup);

// Removes the temporary files of `names` in `directory` (".NAME.PID-N.tmp")
// whose process PID is gone: what a czlib killed during a change left.
void remove_leftovers(const std::string& directory, std::span<const std::string_view> names);

// --- files the user names -----------------------------------------------------

// The most czlib reads of a file the user names. Such a file is a tone
// file (import, restore), which is far smaller even with 32,767 tones in it;
// more is refused, so that a device or pipe without end cannot fill the memory.
inline constexpr std::size_t input_limit = std::size_t{64} << 20;

// Everything in `path` ("-": standard input) up to its end: a regular file in
// one read, a pipe, FIFO or terminal in large blocks as it comes. More than
// input_limit bytes is refused, naming the file, before it is all read.
std::vector<std::uint8_t> read_input(const std::string& path);

// Writes `bytes` as the whole of `path` ("-": standard output). A regular
// file (or a new one) is replaced as replace_file does, through a link to
// where the link points; a pipe, FIFO or device is written in order.
void write_output(const std::string& path, std::span<const std::uint8_t> bytes);

// How a file the user names is called in czlib's messages: "-" as the
// standard stream it stands for, any other name as shown_name shows it.
std::string input_name(const std::string& path);
std::string output_name(const std::string& path);

// Which file `path` is (a link followed), or nothing when there is none.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> identity_of(const std::string& path);

// Whether `path` is a directory (a link followed).
bool is_directory(const std::string& path);

// --- the lock of a collection of files ------------------------------------------

// An advisory lock (flock) on a lock file, held while the object lives and
// let go by the system when the process ends however it ends.
class FileLock {
public:
    // Takes the lock when it is free and writes `note` into the lock file for
    // those who wait (as far as the disk takes it); nothing when another
    // process holds it.
    static std::optional<FileLock> try_take(const std::string& file, std::string_view note);
    // What the holder wrote into the lock file (empty before it has).
    static std::string note_of(const std::string& file);

    FileLock(FileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FileLock& operator=(FileLock&&) = delete;
    FileLock(const FileLock&) = delete;
    ~FileLock();

private:
    explicit FileLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace czlib
