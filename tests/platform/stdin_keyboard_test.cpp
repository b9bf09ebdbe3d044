#include "platform/terminal/stdin_keyboard.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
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
    for (int signal_number : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) {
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

// A verb run in the background of an interactive shell (czlib pull &): its
// terminal belongs to another process group, and changing its modes would
// stop the verb with SIGTTOU. The keyboard leaves such a terminal alone.
TEST(StdinKeyboard, InTheBackgroundTheTerminalIsLeftAlone) {
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios before{};
    ASSERT_EQ(::tcgetattr(slave, &before), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A session with the pty as its terminal, and a job of its own that is not in the foreground.
        ::setsid();
        ::ioctl(slave, TIOCSCTTY, 0);
        ::dup2(slave, STDIN_FILENO);
        pid_t shell = ::fork();
        if (shell == 0) {
            ::setpgid(0, 0);
            std::signal(SIGTTOU, SIG_DFL);
            { StdinKeyboard keyboard; }
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(shell, &status, WUNTRACED);
        if (WIFSTOPPED(status)) {
            ::kill(shell, SIGKILL);
            ::_exit(3);  // stopped by SIGTTOU
        }
        ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the background keyboard was stopped (3) or failed";
    termios after{};
    ASSERT_EQ(::tcgetattr(master, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag) << "the terminal's modes were changed";
    ::close(master);
    ::close(slave);
}

}  // namespace
}  // namespace czlib
