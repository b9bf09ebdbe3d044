#pragma once
// Standard output and error as czlib writes them: through write(2), keeping
// the system's reason when a write fails (a full disk), for the message that
// says so.

#include <cstddef>
#include <streambuf>
#include <vector>

#include "core/write_failure.h"

namespace czlib {

class StandardStream : public std::streambuf, public KeepsWriteFailure {
public:
    // `fd` written in blocks of `buffer_size` bytes, or each write at once with 0.
    StandardStream(int fd, std::size_t buffer_size);
    ~StandardStream() override { sync(); }
    StandardStream(const StandardStream&) = delete;
    StandardStream& operator=(const StandardStream&) = delete;

    int write_failure() const override { return failure_; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    // Writes all of `text`; after one failure nothing more is written.
    bool write_out(const char* text, std::size_t count);
    bool write_pending();

    int fd_;
    std::vector<char> buffer_;
    int failure_ = 0;
};

}  // namespace czlib
