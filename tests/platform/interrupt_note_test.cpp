/*
 * Raises real signals against InterruptNote and checks both the text it leaves on standard error
 * and how the process ends. Since the signal is meant to end the process, each case runs in a
 * forked child, and in_child hands back the signal that ended it together with what it said.
 */
#include "platform/terminal/interrupt_note.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <string>

namespace czlib {
namespace {

struct Ended {
    int signal_number;  // 0: it exited
    std::string said;   // on standard error
};

// Runs `job` in a child whose standard error is a pipe this process reads.
Ended in_child(const std::function<void()>& job) {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) throw std::runtime_error("cannot make a pipe");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipe_ends[1], STDERR_FILENO);
        ::close(pipe_ends[0]);
        // A job that returns leads to _exit, so the child never runs on into the parent's
        // remaining tests or exit handlers.
        job();
        ::_exit(0);
    }
    ::close(pipe_ends[1]);
    std::string said;
    char block[256];
    // The loop ends at end of file, which comes once no write end is open: the parent has closed
    // its own above, and the child's goes with the child. Reading before waitpid keeps a child
    // from blocking on a full pipe.
    for (ssize_t got; (got = ::read(pipe_ends[0], block, sizeof block)) > 0;) said.append(block, static_cast<std::size_t>(got));
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return {WIFSIGNALED(status) ? WTERMSIG(status) : 0, said};
}

TEST(InterruptNote, ASignalSaysTheTextOfTheMomentAndEndsTheRunAsItWould) {
    for (int number : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(number);
        const Ended first = in_child([number] {
            InterruptNote note("czlib import: interrupted; nothing was changed\n");
            ::raise(number);
        });
        EXPECT_EQ(first.signal_number, number);
        EXPECT_EQ(first.said, "czlib import: interrupted; nothing was changed\n");

        // The text said last replaces the earlier ones, so the signal prints that one alone.
        const Ended later = in_child([number] {
            InterruptNote note("nothing\n");
            note.say("first\n");
            note.say("CZPATCH.DAT may have been changed\n");
            ::raise(number);
        });
        EXPECT_EQ(later.signal_number, number);
        EXPECT_EQ(later.said, "CZPATCH.DAT may have been changed\n");
    }
}

TEST(InterruptNote, ASignalIgnoredStaysIgnoredAndNothingIsSaidOnceTheNoteIsGone) {
    const Ended ignored = in_child([] {
        // The signal must be ignored before the note is made, since that is the state the note has
        // to respect; raise then returns and the child exits normally.
        std::signal(SIGHUP, SIG_IGN);
        InterruptNote note("said\n");
        ::raise(SIGHUP);
    });
    EXPECT_EQ(ignored.signal_number, 0);
    EXPECT_EQ(ignored.said, "");

    const Ended after = in_child([] {
        { InterruptNote note("said\n"); }
        ::raise(SIGTERM);
    });
    EXPECT_EQ(after.signal_number, SIGTERM);
    EXPECT_EQ(after.said, "");
}

}  // namespace
}  // namespace czlib
