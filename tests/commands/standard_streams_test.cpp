// A verb whose report cannot be written fails: standard output's failure is
// said on standard error with the reason its buffer keeps, and a message that
// standard error cannot take still ends the verb as a failure.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <streambuf>

#include "commands/verb_fixture.h"
#include "core/exit_status.h"
#include "core/write_failure.h"
#include "store/patch_bank.h"
#include "store/patch_files.h"
#include "support/temp_dir.h"

namespace czlib {
namespace {

// A stream buffer on a full disk: every write fails with ENOSPC.
struct FullDiskBuffer : std::streambuf, KeepsWriteFailure {
    int write_failure() const override { return ENOSPC; }
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

struct StandardStreams : testing::Verbs {
    FullDiskBuffer full_disk;
};

TEST_F(StandardStreams, AReportThatCannotBeWrittenFailsWithTheReason) {
    testing::put_file(patch_file, testing::bank_file_bytes(3));
    struct Case {
        std::vector<std::string> verb;
        int status;
    };
    for (const Case& c : {Case{{"list"}, exit_status::failed}, Case{{"show", "1"}, exit_status::failed},
                          Case{{"diff", "1", "2"}, exit_status::trouble}}) {
        SCOPED_TRACE(c.verb[0]);
        prepare = [this](testing::TestSurroundings& surroundings) {
            static_cast<std::ostream&>(surroundings.out_text).rdbuf(&full_disk);
        };
        EXPECT_EQ(run(c.verb), c.status);
        EXPECT_EQ(err(), "czlib " + c.verb[0] + ": cannot write standard output: No space left on device\n");
    }
}

TEST_F(StandardStreams, AMessageStandardErrorCannotTakeStillFails) {
    // A broken message is said on standard error; the good tone is imported.
    testing::Bytes file = testing::syx_of({testing::numbered_tone(2)});
    file.insert(file.end(), {0xF0, 0x44, 0x00, 0x00, 0x70, 0x21, 0x60, 0x01});  // cut short by the file's end
    testing::put_file("some.syx", file);
    prepare = [this](testing::TestSurroundings& surroundings) {
        static_cast<std::ostream&>(surroundings.err_text).rdbuf(&full_disk);
    };
    EXPECT_EQ(run({"import", "some.syx"}), exit_status::failed);
    EXPECT_EQ(record_count(), 1u) << "the change is made; only its message is lost";
}

}  // namespace
}  // namespace czlib
