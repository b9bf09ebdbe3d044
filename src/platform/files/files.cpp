#include "platform/files/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/errors.h"

namespace czlib {

namespace {

// An open file descriptor that is closed on every path; a failing close
// of a file written to is reported, since the data may not have landed.
class OpenFile {
public:
    OpenFile(const std::string& name, int flags) : name_(name) {
        do fd_ = ::open(name.c_str(), flags | O_CLOEXEC, 0666);
        while (fd_ < 0 && errno == EINTR);
        if (fd_ < 0) throw FileError(name, "open", errno);
    }
    ~OpenFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int fd() const { return fd_; }
    const std::string& name() const { return name_; }

    void close() {
        int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0 && errno != EINTR) throw FileError(name_, "close", errno);
    }

private:
    std::string name_;
    int fd_ = -1;
};

void write_all(OpenFile& file, std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::pwrite(file.fd(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileError(file.name(), "write", errno);
        }
        if (n == 0) throw FileError(file.name(), "write", ENOSPC);
        done += static_cast<std::size_t>(n);
    }
}

std::size_t read_some(OpenFile& file, std::uint64_t offset, std::uint8_t* into, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::pread(file.fd(), into + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileError(file.name(), "read", errno);
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

}  // namespace

std::optional<std::uint64_t> file_length(const std::string& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
        if (errno == ENOENT) return std::nullopt;
        throw FileError(file, "examine", errno);
    }
    return static_cast<std::uint64_t>(info.st_size);
}

std::vector<std::uint8_t> read_at(const std::string& file, std::uint64_t offset, std::size_t size) {
    if (::access(file.c_str(), F_OK) != 0 && errno == ENOENT) return {};
    OpenFile in(file, O_RDONLY);
    std::vector<std::uint8_t> bytes(size);
    bytes.resize(read_some(in, offset, bytes.data(), size));
    in.close();
    return bytes;
}

void write_at(const std::string& file, std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    OpenFile out(file, O_RDWR | O_CREAT);
    write_all(out, offset, bytes);
    out.close();
}

void write_whole(const std::string& file, std::span<const std::uint8_t> bytes) {
    OpenFile out(file, O_WRONLY | O_CREAT | O_TRUNC);
    write_all(out, 0, bytes);
    out.close();
}

void copy_file(const std::string& from, const std::string& to) {
    std::optional<OpenFile> in;
    if (::access(from.c_str(), F_OK) == 0 || errno != ENOENT) in.emplace(from, O_RDONLY);
    OpenFile out(to, O_WRONLY | O_CREAT | O_TRUNC);
    std::uint64_t offset = 0;
    std::vector<std::uint8_t> block(1 << 16);
    while (in) {
        std::size_t n = read_some(*in, offset, block.data(), block.size());
        if (n == 0) break;
        write_all(out, offset, std::span(block.data(), n));
        offset += n;
    }
    if (::fsync(out.fd()) != 0 && errno != EINVAL && errno != EROFS) throw FileError(to, "flush", errno);
    out.close();
    if (in) in->close();
}

void truncate_file(const std::string& file, std::uint64_t length) {
    OpenFile out(file, O_WRONLY);
    if (::ftruncate(out.fd(), static_cast<off_t>(length)) != 0) throw FileError(file, "shorten", errno);
    out.close();
}

}  // namespace czlib
