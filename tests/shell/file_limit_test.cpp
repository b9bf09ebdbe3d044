// czlib under a file-size limit (ulimit -f): a write past it fails like any
// write error, with the file named and the old content in place, instead of
// the system ending the process (SIGXFSZ).

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "core/exit_status.h"
#include "shell/program.h"
#include "store/patch_bank.h"
#include "store/patch_files.h"
#include "commands/verb_fixture.h"
#include "support/temp_dir.h"

namespace czlib {
namespace {

using testing::bank_file_bytes;
using testing::file_bytes;
using testing::put_file;

TEST(FileSizeLimit, AnImportPastTheLimitEndsWithTheBankNamedAndAsItWas) {
    testing::TempDir dir;
    put_file(patch_file, bank_file_bytes(20));
    std::vector<Tone> tones;
    for (int n = 100; n < 160; ++n) tones.push_back(testing::numbered_tone(n));
    put_file("many.syx", testing::syx_of(tones));
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // As a shell's ulimit -f leaves it: the limit, and SIGXFSZ ending the process.
        rlimit limit{5000, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, SIG_DFL);
        int err = ::open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(err, STDERR_FILENO);
        int out = ::open("/dev/null", O_WRONLY);
        ::dup2(out, STDOUT_FILENO);
        ::_exit(run_program({"import", "many.syx"}));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), exit_status::failed);
    std::ifstream err("err.txt");
    std::stringstream text;
    text << err.rdbuf();
    EXPECT_THAT(text.str(), ::testing::HasSubstr("CZPATCH.DAT: cannot write: File too large; the bank is as it was"));
    EXPECT_EQ(file_bytes(patch_file), bank_file_bytes(20));
}

}  // namespace
}  // namespace czlib
