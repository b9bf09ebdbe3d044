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

#include "core/errors.h"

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
// it and flushed to the disk; then the file's backup, when it has one,
// becomes the old file (below); then the new file is renamed over the file
// and the directory flushed. Only then does the call return. Every check that
// can refuse runs before anything is written. A failure before the backup is
// replaced removes the temporary files and leaves every file as it was (a
// FileError); a later one throws ChangeIncomplete. A replaced file keeps its
// permissions.
//
// The backup is made without a copy: a second name of the old file, made
// beside the backup and renamed over it, so that the backup is the old backup
// or the whole old file at every instant. Where the file system has no second
// names the backup is a flushed copy, made beside it in the same way. A
// missing file makes no backup and keeps the old one.

// A change that failed after it had begun to show (see above).
struct ChangeIncomplete : FileError {
    enum class Reached {
        backup,  // the backup holds the file as it is; the file is as it was
        file,    // the file holds its new content, which may not be on the disk yet
    };
    ChangeIncomplete(const FileError& failure, Reached reached) : FileError(failure), reached(reached) {}
    Reached reached;
};

// The steps of a change, as the system is asked to make them.
enum class FileStep { write, flush, link, rename, flush_directory, lock };

// The seam every step of a change passes through: a test records their order
// or makes one fail. The plain one lets every step go.
class FileSteps {
public:
    virtual ~FileSteps() = default;
    // Called before `step` on `path`: 0 lets it go, an errno makes it fail with that reason.
    virtual int before(FileStep step, const std::string& path);
};
FileSteps& plain_file_steps();

// How a data file's new content is made from its old: the old bytes up to
// `cut_to` (all of them when nothing), with `bytes` written over them at
// `offset`; a gap past the old end reads as zero bytes.
// With `unit`, the old file is whole units and a remainder shorter than one
// at its end: when the edit would cut into that remainder or write over it,
// the new content ends where the edit ends (`cut_to` or the end of `bytes`,
// whichever is further) and the remainder follows it, whole.
struct FileEdit {
    std::optional<std::uint64_t> cut_to = std::nullopt;
    std::uint64_t offset = 0;
    std::span<const std::uint8_t> bytes = {};
    std::uint64_t unit = 0;  // 0: no units, the bytes past the edit are simply the old ones
};

// Changes `file` by `edit` and makes `backup` (when given) the file as it
// was, as one step (see above); a missing file is made from nothing. A file
// with more than one name (a hard link) is refused before anything is written,
// unless its other name is `backup`; so is a `backup` that is a link or
// anything but a regular file.
void edit_file(const std::string& file, const FileEdit& edit, const std::optional<std::string>& backup,
               FileSteps& steps = plain_file_steps());

// Replaces `file` with exactly `bytes` (see above; no backup).
void replace_file(const std::string& file, std::span<const std::uint8_t> bytes, FileSteps& steps = plain_file_steps());

// Whether a new file can be made in the directory that `path` (a file in
// it) would be in: 0, or the errno that refuses it. The file made to see has
// no name (O_TMPFILE), so none is left however czlib ends; where the file
// system makes none, the permissions are asked. It passes `steps` as a write
// of `path`, so a test can refuse it without permission bits (root writes anywhere).
int directory_write_refusal(const std::string& path, FileSteps& steps = plain_file_steps());

// Removes the temporary files of `names` in `directory` (".NAME.PID-N.tmp")
// whose process PID is gone, or was started after the file was made (its pid
// used again): what a czlib killed during a change left.
void remove_leftovers(const std::string& directory, std::span<const std::string_view> names);

// --- files the user names -----------------------------------------------------

// The most czlib reads of a file the user names. Such a file is a tone
// file (import, restore), which is far smaller even with 32,767 tones in it;
// more is refused, so that a device or pipe without end cannot fill the memory.
inline constexpr std::size_t input_limit = std::size_t{64} << 20;

// Everything in `path` ("-": standard input) up to its end: a regular file in
// one read, a pipe, FIFO or terminal in large blocks as it comes. A regular
// file (standard input too) longer than input_limit bytes is refused before
// any of it is read; anything else once it has passed the limit.
std::vector<std::uint8_t> read_input(const std::string& path);

// Writes `bytes` as the whole of `path` ("-": standard output). A regular
// file (or a new one) is replaced as replace_file does, through a link to
// where the link points, but made as an unnamed file where the file system
// has them, so that a kill leaves nothing beside it; the temporary files of
// `path` that a killed czlib left are removed first. A pipe, FIFO or device
// is written in order.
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

// An advisory lock (flock) on a lock file and on the directory it is in,
// held while the object lives and let go by the system when the process ends
// however it ends. The lock is on the file the path names when it is taken:
// one removed or replaced between its open and its lock is opened again. The
// directory's lock keeps the lock held when the file is removed or replaced
// while it is (where the file system locks no directory, the file's lock
// alone is taken).
class FileLock {
public:
    // Takes the lock when it is free and writes `note` into the lock file for
    // those who wait (as far as the disk takes it); nothing when another
    // process holds it. `steps` is told (FileStep::lock) before each lock of
    // the file opened.
    static std::optional<FileLock> try_take(const std::string& file, std::string_view note, FileSteps& steps = plain_file_steps());
    // What the holder wrote into the lock file (empty before it has).
    static std::string note_of(const std::string& file);

    FileLock(FileLock&& other) noexcept : fd_(other.fd_), directory_fd_(other.directory_fd_) {
        other.fd_ = -1;
        other.directory_fd_ = -1;
    }
    FileLock& operator=(FileLock&&) = delete;
    FileLock(const FileLock&) = delete;
    ~FileLock();

private:
    FileLock(int fd, int directory_fd) : fd_(fd), directory_fd_(directory_fd) {}
    int fd_ = -1;
    int directory_fd_ = -1;  // -1: the directory is not locked
};

}  // namespace czlib
