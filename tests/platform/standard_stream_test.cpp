// Standard output and error as czlib writes them: whole and in order through
// a pipe, and on a full disk a failure that keeps the system's reason.

#include "platform/terminal/standard_stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <ostream>
#include <string>

namespace czlib {
namespace {

// The loop ends when read gives 0 or an error, so what came before an error is still returned. A
// pipe gives 0 only once its write end is closed; with that end open this call would wait forever.
std::string read_all(int fd) {
    std::string text;
    char block[4096];
    for (ssize_t got; (got = ::read(fd, block, sizeof block)) > 0;) text.append(block, static_cast<std::size_t>(got));
    return text;
}

TEST(StandardStream, WritesReachThePipeWholeAndInOrderBufferedOrNot) {
    // "short 42\n" is 9 bytes and fits in 16, the 40 x's do not, so the buffered pass also meets
    // text larger than its buffer.
    for (std::size_t buffer : {std::size_t{0}, std::size_t{16}}) {
        SCOPED_TRACE(buffer);
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        {
            StandardStream stream(ends[1], buffer);
            std::ostream out(&stream);
            out << "short " << 42 << '\n' << std::string(40, 'x') << "\nend\n" << std::flush;
            EXPECT_TRUE(out);
            EXPECT_EQ(stream.write_failure(), 0);
            // Nothing flushes this text: what is still held must go out as stream is destroyed, so
            // the inner block ends before ends[1] is closed.
            out << "held till the end";
        }
        ::close(ends[1]);
        EXPECT_EQ(read_all(ends[0]), "short 42\n" + std::string(40, 'x') + "\nend\nheld till the end");
        ::close(ends[0]);
    }
}

TEST(StandardStream, AFullDiskFailsTheStreamAndKeepsTheReason) {
    // Every write to /dev/full fails with ENOSPC.
    const int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    for (std::size_t buffer : {std::size_t{0}, std::size_t{64}}) {
        SCOPED_TRACE(buffer);
        StandardStream stream(full, buffer);
        std::ostream out(&stream);
        out << "a line\n" << std::flush;
        EXPECT_FALSE(out);
        EXPECT_EQ(stream.write_failure(), ENOSPC);
        EXPECT_EQ(write_failure(out), ENOSPC);
    }
    ::close(full);
}

}  // namespace
}  // namespace czlib
