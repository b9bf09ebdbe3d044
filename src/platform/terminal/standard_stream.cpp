/*
 * Buffers output and sends it to a descriptor with write(2), remembering the first error. Small
 * texts gather in the buffer until it is full or synced; longer ones flush it and then go out
 * directly, which keeps the order of bytes.
 */
#include "platform/terminal/standard_stream.h"

#include <unistd.h>

#include <cerrno>

namespace czlib {

StandardStream::StandardStream(int fd, std::size_t buffer_size) : fd_(fd), buffer_(buffer_size) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

bool StandardStream::write_out(const char* text, std::size_t count) {
    while (count > 0 && failure_ == 0) {
        const ssize_t written = ::write(fd_, text, count);
        if (written < 0) {
            // An interrupted write is tried again; any other error is kept and ends this loop and
            // later ones.
            if (errno != EINTR) failure_ = errno;
            continue;
        }
        text += written;
        count -= static_cast<std::size_t>(written);
    }
    return failure_ == 0;
}

bool StandardStream::write_pending() {
    const auto pending = static_cast<std::size_t>(pptr() - pbase());
    // This resets only the pointers, so the bytes are still there to write; if writing fails they
    // are not kept for another try.
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return write_out(buffer_.data(), pending);
}

StandardStream::int_type StandardStream::overflow(int_type c) {
    if (!write_pending()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    // A buffer of size 0 has no slot for the byte, so it is written directly.
    if (buffer_.empty()) {
        const char byte = traits_type::to_char_type(c);
        return write_out(&byte, 1) ? c : traits_type::eof();
    }
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

std::streamsize StandardStream::xsputn(const char* text, std::streamsize count) {
    const auto size = static_cast<std::size_t>(count);
    // With 8 bytes of room, 8 are copied and 9 take the direct path.
    if (size <= static_cast<std::size_t>(epptr() - pptr())) {
        traits_type::copy(pptr(), text, size);
        pbump(static_cast<int>(count));
        return count;
    }
    // Longer than the room left: what is held first, then the text itself.
    return write_pending() && write_out(text, size) ? count : 0;
}

int StandardStream::sync() { return write_pending() ? 0 : -1; }

}  // namespace czlib
