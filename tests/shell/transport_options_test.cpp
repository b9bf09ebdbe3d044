// The options of the MIDI transfer: pacing and the wait for an answer.

#include <gtest/gtest.h>

#include "core/errors.h"
#include "shell/command_line.h"
#include "shell/verb_surroundings.h"

namespace czlib {
namespace {

using namespace std::chrono_literals;

TEST(TransportOptions, PacingAndTimeoutTakeDecimalsAnywhere) {
    CommandLine line = parse_command_line({"--pace=0.5", "pull", "--message-pause", "20", "--timeout=2.5"});
    EXPECT_EQ(line.pace, 500us);
    EXPECT_EQ(line.message_pause, 20ms);
    EXPECT_EQ(line.timeout, 2500ms);
    EXPECT_EQ(line.arguments, std::vector<std::string>{"pull"});
    CommandLine plain = parse_command_line({});
    EXPECT_EQ(plain.pace, 0us);
    EXPECT_EQ(plain.message_pause, 0us);
    EXPECT_FALSE(plain.timeout);
}

TEST(TransportOptions, RefusesWhatIsNoSensibleTime) {
    for (const char* arg : {"--pace=", "--pace=-1", "--pace=fast", "--pace=1001", "--message-pause=1e9", "--timeout=0",
                            "--timeout=-3", "--timeout=nan", "--timeout=4000"}) {
        SCOPED_TRACE(arg);
        EXPECT_THROW(parse_command_line({arg}), UsageError);
    }
}

// A verb ends even when no key can end the wait: after --timeout, else ten
// seconds; the lock is waited for as long as the instrument.
TEST(TransportOptions, AVerbWaitsTheTimeoutGivenOrTenSeconds) {
    EXPECT_EQ(process_surroundings(parse_command_line({"pull"}))->lock_wait(), 10s);
    EXPECT_EQ(process_surroundings(parse_command_line({"--timeout=2.5", "pull"}))->lock_wait(), 2500ms);
}

}  // namespace
}  // namespace czlib
