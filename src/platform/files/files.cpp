#include "platform/files/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

#include "core/errors.h"
#include "core/shown_name.h"

namespace czlib {

namespace {

constexpr std::size_t input_block = 1 << 20;
constexpr std::size_t lock_note_width = 64;

// False, with errno set, when `steps` refuse `step` on `path`.
bool may(FileSteps& steps, FileStep step, const std::string& path) {
    const int refused = steps.before(step, path);
    errno = refused;
    return refused == 0;
}

// An open file descriptor that is closed on every path; a failing close
// of a file written to is reported, since the data may not have landed.
class OpenFile {
public:
    OpenFile(const std::string& name, int fd) : name_(name), path_(name), fd_(fd) {}
    // A file whose writes and flushes pass through `steps`, made at `path`.
    OpenFile(const std::string& name, int fd, FileSteps& steps, const std::string& path)
        : name_(name), path_(path), fd_(fd), steps_(&steps) {}
    ~OpenFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenFile(OpenFile&& other) noexcept
        : name_(std::move(other.name_)), path_(std::move(other.path_)), fd_(other.fd_), steps_(other.steps_) {
        other.fd_ = -1;
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int fd() const { return fd_; }
    const std::string& name() const { return name_; }
    // False, with errno set, when the steps refuse `step` on this file.
    bool may(FileStep step) const { return czlib::may(*steps_, step, path_); }

    void close() {
        int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0 && errno != EINTR) throw FileError(name_, "close", errno);
    }
    // Lets go of the descriptor without closing it (standard input and output).
    void release() { fd_ = -1; }

private:
    std::string name_;
    std::string path_;
    int fd_ = -1;
    FileSteps* steps_ = &plain_file_steps();
};

const char* kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISLNK(mode)) return "a symbolic link";
    return "not a regular file";
}

FileError not_a_data_file(const std::string& name, mode_t mode) {
    return FileError(name, std::string("refused: it is ") + kind_of(mode) +
                               "; czlib keeps its data only in regular files");
}

FileError link_refused(const std::string& name) {
    return FileError(name, "refused: it is a symbolic link; czlib does not follow links in place of its own files");
}

int open_retrying(const std::string& name, int flags, mode_t mode = 0666) {
    int fd;
    do fd = ::open(name.c_str(), flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// One of czlib's own files, opened without following a final link and
// without waiting, then checked to be a regular file. Nothing when it is
// missing and `flags` does not create it. A file opened for writing must have
// one name, unless the caller looks at its names itself.
enum class Names { one, any };
std::optional<OpenFile> open_data_file(const std::string& name, int flags, Names names = Names::one) {
    int fd = open_retrying(name, flags | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT && !(flags & O_CREAT)) return std::nullopt;
        if (errno == ELOOP) throw link_refused(name);
        throw FileError(name, "open", errno);
    }
    OpenFile file(name, fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0) throw FileError(name, "examine", errno);
    if (!S_ISREG(info.st_mode)) throw not_a_data_file(name, info.st_mode);
    if ((flags & O_ACCMODE) != O_RDONLY && names == Names::one && info.st_nlink > 1)
        throw FileError(name, "refused: it has " + std::to_string(info.st_nlink) +
                                  " names (hard links), and a change would reach the other names too");
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) throw FileError(name, "open", errno);
    return file;
}

OpenFile must_open_data_file(const std::string& name, int flags) { return std::move(*open_data_file(name, flags)); }

void write_all(OpenFile& file, std::optional<std::uint64_t> offset, std::span<const std::uint8_t> bytes) {
    if (!file.may(FileStep::write)) throw FileError(file.name(), "write", errno);
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = offset ? ::pwrite(file.fd(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(*offset + done))
                           : ::write(file.fd(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileError(file.name(), "write", errno);
        }
        if (n == 0) throw FileError(file.name(), "write", ENOSPC);
        done += static_cast<std::size_t>(n);
    }
}

// Reads up to `size` bytes at `offset` (nothing: where the file stands).
std::size_t read_some(OpenFile& file, std::optional<std::uint64_t> offset, std::uint8_t* into, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = offset ? ::pread(file.fd(), into + done, size - done, static_cast<off_t>(*offset + done))
                           : ::read(file.fd(), into + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileError(file.name(), "read", errno);
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

std::uint64_t length_of(OpenFile& file) {
    struct stat info {};
    if (::fstat(file.fd(), &info) != 0) throw FileError(file.name(), "examine", errno);
    return static_cast<std::uint64_t>(info.st_size);
}

// Reads to the end of the file in blocks, for what has no length to go by;
// nothing when it holds more than `limit` bytes. The room grows by doubling,
// and straight to the limit once a doubling would pass half of it, so that
// the bytes read are never copied at full length and memory stays within
// about the limit.
std::optional<std::vector<std::uint8_t>> read_to_end(OpenFile& file, std::optional<std::uint64_t> offset, std::size_t expected,
                                                     std::size_t limit = SIZE_MAX) {
    const std::size_t most = limit < SIZE_MAX ? limit + 1 : limit;  // one byte past the limit tells that it is passed
    std::vector<std::uint8_t> bytes;
    std::size_t block = expected > 0 ? expected : input_block;
    for (;;) {
        std::size_t at = bytes.size();
        if (at > limit) return std::nullopt;
        block = std::min(block, most - at);
        if (at + block > bytes.capacity()) {
            std::size_t room = std::max(2 * bytes.capacity(), at + block);
            bytes.reserve(room > most / 2 ? most : room);
        }
        bytes.resize(at + block);
        std::size_t n = read_some(file, offset ? std::optional(*offset + at) : std::nullopt, bytes.data() + at, block);
        bytes.resize(at + n);
        if (n < block) return bytes;
        block = input_block;
    }
}

FileError too_long_for_input(const std::string& name) {
    return FileError(name, "more than " + std::to_string(input_limit >> 20) + " MiB: not a tone file");
}

std::string directory_of(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void flush(OpenFile& file, FileStep step = FileStep::flush) {
    if ((!file.may(step) || ::fsync(file.fd()) != 0) && errno != EINVAL && errno != EROFS)
        throw FileError(file.name(), step == FileStep::flush ? "flush" : "flush the directory of", errno);
}

// A rename reaches the disk with its directory. The directory is opened
// before the rename, so one that cannot be opened refuses the change rather
// than failing it after the file has been replaced.
OpenFile open_directory_of(const std::string& target, FileSteps& steps) {
    int fd = open_retrying(directory_of(target), O_RDONLY | O_DIRECTORY);
    if (fd < 0) throw FileError(target, "flush the directory of", errno);
    return OpenFile(target, fd, steps, directory_of(target));
}

// After a rename: a failure here is one of a change that has begun to show.
void flush_directory(OpenFile& directory) {
    try {
        flush(directory, FileStep::flush_directory);
        directory.close();
    } catch (const FileError& failure) {
        throw ChangeIncomplete(failure, ChangeIncomplete::Reached::file);
    }
}

// ".NAME.PID-N.tmp" beside `target`: the pid tells a leftover of a czlib that is gone.
std::string temporary_name(const std::string& target, unsigned attempt) {
    const std::size_t slash = target.find_last_of('/');
    const std::string directory = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    return directory + "." + target.substr(slash + 1) + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp";
}

// The pid in `entry` when it is a temporary file of `name`.
std::optional<pid_t> leftover_pid(std::string_view entry, std::string_view name) {
    const std::string prefix = "." + std::string(name) + ".";
    constexpr std::string_view suffix = ".tmp";
    if (entry.size() <= prefix.size() + suffix.size() || !entry.starts_with(prefix) || !entry.ends_with(suffix)) return std::nullopt;
    std::string_view middle = entry.substr(prefix.size(), entry.size() - prefix.size() - suffix.size());
    const std::size_t dash = middle.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == middle.size()) return std::nullopt;
    auto digits = [](std::string_view text) { return text.find_first_not_of("0123456789") == std::string_view::npos; };
    if (!digits(middle.substr(0, dash)) || !digits(middle.substr(dash + 1)) || dash > 9) return std::nullopt;
    return static_cast<pid_t>(std::stol(std::string(middle.substr(0, dash))));
}

// When process `pid` started, in seconds since the epoch, never later than
// it did (the boot time is whole seconds); nothing when the system does not say.
std::optional<double> process_start(pid_t pid) {
    std::ifstream stat_file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat_file, line) || line.rfind(')') == std::string::npos) return std::nullopt;
    std::istringstream fields(line.substr(line.rfind(')') + 1));
    std::string field;
    for (int n = 3; n < 22 && fields >> field; ++n) {
    }
    unsigned long long ticks = 0;
    if (!(fields >> ticks)) return std::nullopt;
    std::ifstream system_stat("/proc/stat");
    for (std::string key; system_stat >> key;) {
        if (key == "btime") {
            long long boot = 0;
            if (!(system_stat >> boot)) return std::nullopt;
            return static_cast<double>(boot) + static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
        }
        system_stat.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return std::nullopt;
}

// Whether the temporary file `entry` in `directory`, named after process
// `pid`, was left by a process that is gone: none of that pid is there, or
// the one there started after the file was made (its pid used again).
bool left_by_gone_process(int directory, const char* entry, pid_t pid) {
    if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
    struct stat info {};
    if (::fstatat(directory, entry, &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
    const std::optional<double> started = process_start(pid);
    return started && static_cast<double>(info.st_ctim.tv_sec) + static_cast<double>(info.st_ctim.tv_nsec) * 1e-9 < *started;
}

// Removes the temporary files of `names` in the open `listing` left by processes that are gone.
void remove_leftovers_in(DIR* listing, std::span<const std::string_view> names) {
    while (const dirent* entry = ::readdir(listing)) {
        for (std::string_view name : names) {
            std::optional<pid_t> pid = leftover_pid(entry->d_name, name);
            if (pid && left_by_gone_process(::dirfd(listing), entry->d_name, *pid)) ::unlinkat(::dirfd(listing), entry->d_name, 0);
        }
    }
}

// The other name of the file `info` in the directory of `name` (not `name`
// itself nor `backup`), when it has one there.
std::optional<std::string> other_name_of(const std::string& name, const struct stat& info, const std::optional<std::string>& backup) {
    DIR* listing = ::opendir(directory_of(name).c_str());
    if (!listing) return std::nullopt;
    auto base = [](const std::string& path) { return path.substr(path.find_last_of('/') + 1); };
    std::optional<std::string> found;
    while (const dirent* entry = ::readdir(listing)) {
        struct stat other {};
        if (entry->d_name == base(name) || (backup && entry->d_name == base(*backup))) continue;
        if (::fstatat(::dirfd(listing), entry->d_name, &other, AT_SYMLINK_NOFOLLOW) == 0 && other.st_dev == info.st_dev &&
            other.st_ino == info.st_ino) {
            found = entry->d_name;
            break;
        }
    }
    ::closedir(listing);
    return found;
}

// Refuses a file with names other than `backup`: czlib keeps each of its
// files under one name. The other name, when it is beside the file, is
// named; one of czlib's temporary files there is what a change cut short left.
void check_one_name(const std::string& name, const struct stat& info, const std::optional<std::string>& backup) {
    nlink_t allowed = 1;
    struct stat other {};
    if (backup && ::lstat(backup->c_str(), &other) == 0 && other.st_dev == info.st_dev && other.st_ino == info.st_ino) allowed = 2;
    if (info.st_nlink <= allowed) return;
    std::string reason = "refused: it has " + std::to_string(info.st_nlink) + " names (hard links), and czlib keeps each of its files under one name";
    if (std::optional<std::string> other_name = other_name_of(name, info, backup)) {
        const bool temporary = other_name->starts_with(".") && other_name->ends_with(".tmp");
        reason += "; its other name is " + shown_name(*other_name) +
                  (temporary ? ", left by a change that was cut short: remove that file and try again" : "");
    }
    throw FileError(name, reason);
}

// A new file beside `target` under a temporary name, removed again unless
// it has been renamed over `target`.
// An unnamed one (O_TMPFILE, where the file system has it) gets its
// temporary name only just before the rename: a kill before then leaves nothing.
enum class Naming { named, unnamed };
class NewFileBeside {
public:
    NewFileBeside(const std::string& target, std::optional<mode_t> mode, FileSteps& steps, Naming naming = Naming::named)
        : target_(target), steps_(steps) {
        if (naming == Naming::unnamed) {
            int fd = open_retrying(directory_of(target), O_TMPFILE | O_WRONLY, mode.value_or(0666));
            if (fd >= 0) file_.emplace(target, fd, steps, target);  // else a named one, as below
        }
        for (unsigned attempt = 0; !file_; ++attempt) {
            name_ = temporary_name(target, attempt);
            int fd = open_retrying(name_, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode.value_or(0666));
            if (fd >= 0) {
                file_.emplace(target, fd, steps, name_);
            } else if (errno != EEXIST || attempt > 100) {
                name_.clear();
                throw FileError(target, "create a new copy beside it", errno);
            }
        }
        if (mode && ::fchmod(file_->fd(), *mode) != 0) {
            const int reason = errno;
            if (!name_.empty()) ::unlink(name_.c_str());  // the destructor does not run for a constructor that throws
            throw FileError(target, "write", reason);
        }
    }
    // A second name of `file` beside `target`, or nothing where the file system has none.
    static std::optional<NewFileBeside> linked(const std::string& file, const std::string& target, FileSteps& steps) {
        for (unsigned attempt = 0;; ++attempt) {
            const std::string name = temporary_name(target, attempt);
            if (may(steps, FileStep::link, file + " " + name) && ::link(file.c_str(), name.c_str()) == 0)
                return NewFileBeside(target, name, steps);
            if (errno == EEXIST && attempt < 100) continue;
            if (errno == EPERM || errno == EXDEV || errno == EMLINK || errno == EOPNOTSUPP) return std::nullopt;
            throw FileError(target, "make", errno);
        }
    }
    NewFileBeside(NewFileBeside&& other) noexcept
        : target_(std::move(other.target_)), name_(std::move(other.name_)), file_(std::move(other.file_)), steps_(other.steps_) {
        other.name_.clear();
    }
    NewFileBeside(const NewFileBeside&) = delete;
    NewFileBeside& operator=(const NewFileBeside&) = delete;
    ~NewFileBeside() {
        if (!name_.empty()) ::unlink(name_.c_str());
    }

    // Fills the new file with `fill`, flushes and closes it (an unnamed one once it has its name).
    void write(const std::function<void(OpenFile&)>& fill) {
        fill(*file_);
        flush(*file_);
        if (!name_.empty()) file_->close();
    }
    void rename_over_target() {
        if (name_.empty()) give_name();
        if (!may(steps_, FileStep::rename, name_ + " " + target_) || ::rename(name_.c_str(), target_.c_str()) != 0)
            throw FileError(target_, "replace", errno);
        name_.clear();
    }

private:
    NewFileBeside(const std::string& target, const std::string& name, FileSteps& steps) : target_(target), name_(name), steps_(steps) {}
    // Links the unnamed file in under a temporary name beside the target,
    // through /proc where it is mounted, else by its descriptor.
    void give_name() {
        const std::string open_file = "/proc/self/fd/" + std::to_string(file_->fd());
        for (unsigned attempt = 0;; ++attempt) {
            const std::string name = temporary_name(target_, attempt);
            int linked = ::linkat(AT_FDCWD, open_file.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
            if (linked != 0 && errno == ENOENT) linked = ::linkat(file_->fd(), "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
            if (linked == 0) {
                name_ = name;
                break;
            }
            if (errno != EEXIST || attempt > 100) throw FileError(target_, "replace", errno);
        }
        file_->close();
    }
    std::string target_;
    std::string name_;
    std::optional<OpenFile> file_;
    FileSteps& steps_;
};

// Fills a new file beside `target` with `fill`, flushes it, then renames it
// over `target` and flushes the directory; a failure before the rename
// removes the new file and leaves `target`.
void write_beside_and_rename(const std::string& target, const std::function<void(OpenFile&)>& fill, std::optional<mode_t> mode,
                             FileSteps& steps = plain_file_steps(), Naming naming = Naming::named) {
    OpenFile directory = open_directory_of(target, steps);
    NewFileBeside fresh(target, mode, steps, naming);
    fresh.write(fill);
    fresh.rename_over_target();
    flush_directory(directory);
}

void write_beside_and_rename(const std::string& target, std::span<const std::uint8_t> bytes, std::optional<mode_t> mode,
                             FileSteps& steps = plain_file_steps(), Naming naming = Naming::named) {
    write_beside_and_rename(target, [&](OpenFile& out) { write_all(out, 0, bytes); }, mode, steps, naming);
}

// A file the user names is written through an unnamed temporary file, after
// the temporary files of that name that a killed czlib left beside it are
// removed (as far as its directory can be listed).
void write_named_file(const std::string& target, std::span<const std::uint8_t> bytes, std::optional<mode_t> mode) {
    if (DIR* listing = ::opendir(directory_of(target).c_str())) {
        const std::string name = target.substr(target.find_last_of('/') + 1);
        const std::string_view names[] = {name};
        remove_leftovers_in(listing, names);
        ::closedir(listing);
    }
    write_beside_and_rename(target, bytes, mode, plain_file_steps(), Naming::unnamed);
}

// Copies `in` into `out` from where each stands, up to `limit` bytes (all
// when nothing), inside the system where it can (much faster for a large
// bank than through a buffer), else block by block.
void copy_contents(OpenFile& in, OpenFile& out, std::optional<std::uint64_t> limit = std::nullopt) {
    if (!out.may(FileStep::write)) throw FileError(out.name(), "write", errno);
    std::uint64_t left = limit.value_or(UINT64_MAX);
    for (;;) {
        if (left == 0) return;
        ssize_t n = ::copy_file_range(in.fd(), nullptr, out.fd(), nullptr, static_cast<std::size_t>(std::min<std::uint64_t>(left, 1 << 30)), 0);
        if (n == 0) return;
        if (n > 0) {
            left -= static_cast<std::uint64_t>(n);
            continue;
        }
        if (errno == EINTR) continue;
        if (errno == EIO) throw FileError(in.name(), "read", errno);
        if (errno == ENOSPC || errno == EFBIG || errno == EDQUOT) throw FileError(out.name(), "write", errno);
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP && errno != EBADF)
            throw FileError(out.name(), "write", errno);
        break;  // not between these files: through a buffer from where the copy stands
    }
    std::vector<std::uint8_t> block(input_block);
    while (left > 0) {
        std::size_t n = read_some(in, std::nullopt, block.data(), static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size())));
        if (n == 0) return;
        write_all(out, std::nullopt, std::span(block.data(), n));
        left -= n;
    }
}

// Puts the remainder of `old` past its last whole unit after the end of
// `edit` in `out`, when the edit cut into it or wrote over it (FileEdit).
void keep_remainder(OpenFile& old, OpenFile& out, const FileEdit& edit) {
    if (edit.unit == 0) return;
    const std::uint64_t length = length_of(old), remainder = length % edit.unit, remainder_at = length - remainder;
    const std::uint64_t edit_end = std::max(edit.cut_to.value_or(0), edit.bytes.empty() ? 0 : edit.offset + edit.bytes.size());
    const bool reached = edit.cut_to.value_or(length) < length || (!edit.bytes.empty() && edit_end > remainder_at && edit.offset < length);
    if (remainder == 0 || !reached) return;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(remainder));
    if (read_some(old, remainder_at, bytes.data(), bytes.size()) != bytes.size()) throw FileError(old.name(), "read", EIO);
    if (::ftruncate(out.fd(), static_cast<off_t>(edit_end)) != 0) throw FileError(out.name(), "write", errno);
    write_all(out, edit_end, bytes);
}

// Refuses a symbolic link or anything but a regular file in place of `file`,
// which is about to be replaced.
void check_replaceable(const std::string& file) {
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0) {
        if (errno == ENOENT) return;
        throw FileError(file, "examine", errno);
    }
    if (S_ISLNK(info.st_mode)) throw link_refused(file);
    if (!S_ISREG(info.st_mode)) throw not_a_data_file(file, info.st_mode);
}

}  // namespace

std::optional<std::uint64_t> file_length(const std::string& file) {
    std::optional<OpenFile> in = open_data_file(file, O_RDONLY);
    if (!in) return std::nullopt;
    std::uint64_t length = length_of(*in);
    in->close();
    return length;
}

std::vector<std::uint8_t> read_at(const std::string& file, std::uint64_t offset, std::size_t size) {
    std::optional<OpenFile> in = open_data_file(file, O_RDONLY);
    if (!in) return {};
    std::vector<std::uint8_t> bytes(size);
    bytes.resize(read_some(*in, offset, bytes.data(), size));
    in->close();
    return bytes;
}

std::size_t read_into(const std::string& file, std::uint64_t offset, std::span<std::uint8_t> into) {
    std::optional<OpenFile> in = open_data_file(file, O_RDONLY);
    if (!in) return 0;
    std::size_t got = read_some(*in, offset, into.data(), into.size());
    in->close();
    return got;
}

std::vector<std::uint8_t> read_whole(const std::string& file) {
    std::optional<OpenFile> in = open_data_file(file, O_RDONLY);
    if (!in) return {};
    // One read of the length the file has; a file that grew meanwhile is read on to its end.
    std::vector<std::uint8_t> bytes = *read_to_end(*in, 0, static_cast<std::size_t>(length_of(*in)) + 1);
    in->close();
    return bytes;
}

int FileSteps::before(FileStep, const std::string&) { return 0; }

FileSteps& plain_file_steps() {
    static FileSteps plain;  // holds nothing: every step goes
    return plain;
}

void edit_file(const std::string& file, const FileEdit& edit, const std::optional<std::string>& backup, FileSteps& steps) {
    // Opened for writing though only read: a file czlib may not write stays refused.
    std::optional<OpenFile> old = open_data_file(file, O_RDWR, Names::any);
    std::optional<mode_t> mode;
    bool backed_up = !old || !backup;  // nothing to back up
    if (old) {
        struct stat info {};
        if (::fstat(old->fd(), &info) != 0) throw FileError(file, "examine", errno);
        check_one_name(file, info, backup);
        mode = info.st_mode & 07777;
        backed_up = backed_up || info.st_nlink == 2;  // the backup is this file already
    }
    if (backup && old) check_replaceable(*backup);
    OpenFile directory = open_directory_of(file, steps);
    NewFileBeside fresh(file, mode, steps);
    fresh.write([&](OpenFile& out) {
        if (old) copy_contents(*old, out, edit.cut_to);
        if (!edit.bytes.empty()) write_all(out, edit.offset, edit.bytes);
        if (old) keep_remainder(*old, out, edit);
    });
    if (!backed_up) {
        std::optional<NewFileBeside> kept = NewFileBeside::linked(file, *backup, steps);
        if (!kept) {
            if (::lseek(old->fd(), 0, SEEK_SET) != 0) throw FileError(file, "read", errno);
            kept.emplace(*backup, std::nullopt, steps);
            kept->write([&](OpenFile& out) { copy_contents(*old, out); });
        }
        kept->rename_over_target();
    }
    try {
        fresh.rename_over_target();
    } catch (const FileError& failure) {
        if (backup && old) throw ChangeIncomplete(failure, ChangeIncomplete::Reached::backup);
        throw;
    }
    old.reset();
    flush_directory(directory);
}

void replace_file(const std::string& file, std::span<const std::uint8_t> bytes, FileSteps& steps) {
    check_replaceable(file);
    write_beside_and_rename(file, bytes, std::nullopt, steps);
}

void remove_leftovers(const std::string& directory, std::span<const std::string_view> names) {
    DIR* listing = ::opendir(directory.c_str());
    if (!listing) throw FileError(directory, "list", errno);
    remove_leftovers_in(listing, names);
    ::closedir(listing);
}

std::vector<std::uint8_t> read_input(const std::string& path) {
    if (path == "-") {
        // A regular file is measured from where standard input stands in it,
        // and too long a one refused before anything of it is read.
        struct stat info {};
        std::size_t expected = 0;
        if (::fstat(STDIN_FILENO, &info) == 0 && S_ISREG(info.st_mode)) {
            const off_t at = std::clamp<off_t>(::lseek(STDIN_FILENO, 0, SEEK_CUR), 0, info.st_size);
            const auto left = static_cast<std::uint64_t>(info.st_size - at);
            if (left > input_limit) throw too_long_for_input("standard input");
            expected = static_cast<std::size_t>(left) + 1;
        }
        OpenFile in("standard input", STDIN_FILENO);
        std::optional<std::vector<std::uint8_t>> bytes = read_to_end(in, std::nullopt, expected, input_limit);
        in.release();
        if (!bytes) throw too_long_for_input(in.name());
        return std::move(*bytes);
    }
    // A FIFO's open waits for its writer; a signal still ends the wait.
    int fd = open_retrying(path, O_RDONLY);
    if (fd < 0) throw FileError(path, "open", errno);
    OpenFile in(path, fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0) throw FileError(path, "examine", errno);
    std::optional<std::vector<std::uint8_t>> bytes;
    if (S_ISREG(info.st_mode)) {
        // Too long a file is refused before anything of it is read.
        if (static_cast<std::uint64_t>(info.st_size) > input_limit) throw too_long_for_input(path);
        bytes = read_to_end(in, 0, static_cast<std::size_t>(info.st_size) + 1, input_limit);
    } else {
        bytes = read_to_end(in, std::nullopt, 0, input_limit);
    }
    in.close();
    if (!bytes) throw too_long_for_input(path);
    return std::move(*bytes);
}

namespace {

// Refuses a file's place that is not there, before anything is written: a
// directory that does not exist, or a symbolic link to a file that does not
// exist (as cp does, neither replaced nor written through).
void refuse_missing_place(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) && ::stat(path.c_str(), &info) != 0 && errno == ENOENT) {
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        target.resize(length < 0 ? 0 : static_cast<std::size_t>(length));
        throw FileError(path, "refused: it is a symbolic link to " + shown_name(target) +
                                  ", which does not exist; nothing was written: name the file itself, or remove the link");
    }
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return;
    const std::string directory = slash == 0 ? "/" : path.substr(0, slash);
    if (::stat(directory.c_str(), &info) != 0 && errno == ENOENT)
        throw FileError(path, "cannot write: the directory " + shown_name(directory) + " does not exist; nothing was written");
}

}  // namespace

void write_output(const std::string& path, std::span<const std::uint8_t> bytes) {
    if (path == "-") {
        OpenFile out("standard output", STDOUT_FILENO);
        write_all(out, std::nullopt, bytes);
        out.release();
        return;
    }
    refuse_missing_place(path);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno != ENOENT) throw FileError(path, "examine", errno);
        write_named_file(path, bytes, std::nullopt);
        return;
    }
    if (S_ISREG(info.st_mode)) {
        // Through a link, the file it points to is the one replaced.
        char resolved[PATH_MAX];
        if (!::realpath(path.c_str(), resolved)) throw FileError(path, "examine", errno);
        write_named_file(resolved, bytes, info.st_mode & 07777);
        return;
    }
    int fd = open_retrying(path, O_WRONLY);
    if (fd < 0) throw FileError(path, "open", errno);
    OpenFile out(path, fd);
    write_all(out, std::nullopt, bytes);
    out.close();
}

std::string input_name(const std::string& path) { return path == "-" ? "standard input" : shown_name(path); }

std::string output_name(const std::string& path) { return path == "-" ? "standard output" : shown_name(path); }

std::optional<FileIdentity> identity_of(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}

bool is_directory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

namespace {

// Takes an exclusive lock on `fd` without waiting: false when another holds it.
bool lock_now(int fd, const std::string& file) {
    int taken;
    do taken = ::flock(fd, LOCK_EX | LOCK_NB);
    while (taken != 0 && errno == EINTR);
    if (taken == 0) return true;
    if (errno == EWOULDBLOCK) return false;
    throw FileError(file, "lock", errno);
}

// Whether `path` still names the file open as `fd`.
bool names_open_file(const std::string& path, int fd) {
    struct stat held {}, named {};
    if (::fstat(fd, &held) != 0) throw FileError(path, "examine", errno);
    if (::lstat(path.c_str(), &named) != 0) {
        if (errno == ENOENT) return false;
        throw FileError(path, "examine", errno);
    }
    return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace

std::optional<FileLock> FileLock::try_take(const std::string& file, std::string_view note, FileSteps& steps) {
    // The directory first: while it is locked, a lock file removed or
    // replaced by hand lets no second holder in.
    int directory_fd = open_retrying(directory_of(file), O_RDONLY | O_DIRECTORY);
    if (directory_fd < 0) throw FileError(file, "lock", errno);
    OpenFile directory(file, directory_fd);
    int locked;
    do locked = ::flock(directory.fd(), LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked != 0 && errno == EWOULDBLOCK) return std::nullopt;
    if (locked != 0) directory.close();  // a file system that locks no directory: the file's lock alone
    for (;;) {
        OpenFile lock = must_open_data_file(file, O_RDWR | O_CREAT);
        if (!may(steps, FileStep::lock, file)) throw FileError(file, "lock", errno);
        if (!lock_now(lock.fd(), file)) return std::nullopt;
        // Removed or replaced since its open: the lock is on a file nobody else opens.
        if (!names_open_file(file, lock.fd())) continue;
        // Written over in place, padded to a fixed width: cutting the file to
        // nothing first would make some file systems flush it at once. The note
        // only tells waiters who holds the lock: a full disk that refuses it does
        // not refuse the lock.
        std::string padded(note.substr(0, lock_note_width));
        padded.resize(lock_note_width, ' ');
        (void)!::pwrite(lock.fd(), padded.data(), padded.size(), 0);
        FileLock held(lock.fd(), directory.fd());
        lock.release();
        directory.release();
        return held;
    }
}

std::string FileLock::note_of(const std::string& file) {
    std::vector<std::uint8_t> bytes = read_at(file, 0, lock_note_width);
    std::string note(bytes.begin(), bytes.end());
    note.erase(note.find_last_not_of(std::string(" \0", 2)) + 1);
    return note;
}

FileLock::~FileLock() {
    if (fd_ < 0) return;
    // Blanked first, so that a later waiter does not name this process.
    const std::string blank(lock_note_width, ' ');
    (void)!::pwrite(fd_, blank.data(), blank.size(), 0);
    ::close(fd_);  // closing lets go of the lock
    if (directory_fd_ >= 0) ::close(directory_fd_);
}

int directory_write_refusal(const std::string& path, FileSteps& steps) {
    if (const int refused = steps.before(FileStep::write, path)) return refused;
    const std::string directory = directory_of(path);
    const int fd = open_retrying(directory, O_WRONLY | O_TMPFILE, 0600);
    if (fd >= 0) {
        ::close(fd);
        return 0;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
    return ::access(directory.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

}  // namespace czlib
