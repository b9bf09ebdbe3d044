// What people read about the exchanges: the silence shown in the prompt
// area while the instrument keeps quiet.

#include "commands/transfer_report.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "link/link_fixture.h"
#include "link/transfer.h"

namespace czlib {
namespace {

using testing::LinkTest;

// A silent instrument: tone data disabled, as after every power-on.
struct SilentInstrument : LinkTest {
    SilentInstrument() { cz1.settings().tone_data = false; }
};

// A person who watches the screen while the link waits and presses a key
// once it says what to check; a wait with no end fails the test.
class WatchedConsole : public ScreenConsole {
public:
    void wait_for_key_or(std::span<pollfd> fds, int timeout_ms) override {
        for (auto& fd : fds) fd.revents = 0;
        if (key_waiting()) return;
        seen = text();
        if (seen.find("No answer") != std::string::npos) return press('x');
        if (timeout_ms < 0) throw InputEnded("a wait without end");
        ::poll(fds.data(), fds.size(), timeout_ms);
    }
    std::string seen;
};

TEST_F(SilentInstrument, ThePromptAreaSaysWhatToCheckWhileAKeyStillCutsTheWaitShort) {
    WatchedConsole person;
    PromptAreaSilenceHint hint(person, sim.name());
    Machine waiting{person, sim, AnswerWait{.limit = std::nullopt, .hint_after = std::chrono::milliseconds(100)}, nullptr,
                    &hint};
    Tone tone, before;
    tone.fill(0x77);
    before = tone;
    try {
        cz_request_tone(waiting, 4, 3, tone);
        ADD_FAILURE() << "no cut";
    } catch (const TransferCut& cut) {
        EXPECT_EQ(cut.cause, TransferCut::Cause::key_press);
    }
    EXPECT_EQ(tone, before);
    EXPECT_EQ(person.keys_left(), 0u);
    EXPECT_EQ(person.text().find("No answer"), std::string::npos) << "the checklist goes with the wait";
    std::vector<std::string> rows;
    for (std::size_t start = 0; start < person.seen.size();) {
        std::size_t end = person.seen.find('\n', start);
        rows.push_back(person.seen.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    ASSERT_GE(rows.size(), 25u) << person.seen;
    EXPECT_NE(rows[22].find("No answer from the CZ-1 yet"), std::string::npos) << rows[22];
    EXPECT_NE(rows[22].find("MIDI channel 5, port sim"), std::string::npos) << rows[22];
    EXPECT_NE(rows[23].find("SYSTEM EXCLUSIVE TONE DATA = ENA"), std::string::npos) << rows[23];
    EXPECT_NE(rows[24].find("A key stops the wait."), std::string::npos) << rows[24];
    for (int row : {22, 23, 24}) EXPECT_LE(rows[row].find_last_not_of(' ') + 1, 79u) << rows[row];
}

}  // namespace
}  // namespace czlib
