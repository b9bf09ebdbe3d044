#include "platform/terminal/stdin_keyboard.h"

#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <csignal>

#include "core/errors.h"

namespace czlib {
namespace {

bool blocked(int signal_number) {
    sigset_t mask;
    sigprocmask(SIG_BLOCK, nullptr, &mask);
    return sigismember(&mask, signal_number) == 1;
}

TEST(StdinKeyboard, ASignalCutsTheWaitAndEndsTheRunWhenTaken) {
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal_number);
        {
            StdinKeyboard keyboard;
            EXPECT_TRUE(blocked(signal_number)) << "a signal waits to be read, it does not end the process";
            EXPECT_FALSE(keyboard.key_waiting());
            ASSERT_EQ(::raise(signal_number), 0);

            // A wait on something that never comes ends at once.
            int never = ::eventfd(0, EFD_CLOEXEC);
            pollfd fd{never, POLLIN, 0};
            auto start = std::chrono::steady_clock::now();
            keyboard.wait_for_key_or(std::span<pollfd>(&fd, 1), 5000);
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
            EXPECT_EQ(fd.revents, 0);
            ::close(never);

            EXPECT_TRUE(keyboard.key_waiting());
            try {
                (void)keyboard.read_key();
                ADD_FAILURE() << "read_key returned";
            } catch (const Interrupted& interrupted) {
                EXPECT_EQ(interrupted.signal_number, signal_number);
            }
            EXPECT_TRUE(keyboard.key_waiting()) << "every later exchange ends at once too";
        }
        EXPECT_FALSE(blocked(signal_number)) << "the signal mask is restored";
    }
}

TEST(StdinKeyboard, AWaitEndsWhenItsDescriptorIsReady) {
    StdinKeyboard keyboard;
    int ready = ::eventfd(1, EFD_CLOEXEC);
    pollfd fd{ready, POLLIN, 0};
    keyboard.wait_for_key_or(std::span<pollfd>(&fd, 1), -1);
    EXPECT_TRUE(fd.revents & POLLIN);
    ::close(ready);
}

}  // namespace
}  // namespace czlib
