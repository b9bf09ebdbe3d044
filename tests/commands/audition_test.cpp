// An audition the instrument does not take: with memory protect on the CZ-1
// takes no tone at all, not even into the edit buffer, and says nothing.

#include "commands/transfer_report.h"
#include "commands/audition.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "link/link_fixture.h"
#include "link/transfer.h"

namespace czlib::testing {
namespace {

using ::testing::HasSubstr;

struct ProtectedInstrument : LinkTest {
    ProtectedInstrument() : LinkTest(SimCz1::Settings{.memory_protect = true}) {
        machine.answer_wait.limit = std::chrono::milliseconds(300);
    }
};

TEST_F(ProtectedInstrument, AnUnheardAuditionNamesMemoryProtectInItsFirstLine) {
    const Tone tone = named_tone("NOT HEARD", 0x03);
    try {
        audition_tone(machine, 0, tone);
        ADD_FAILURE() << "the audition went through";
    } catch (const TransferCut& cut) {
        EXPECT_EQ(cut.cause, TransferCut::Cause::no_answer);
        const std::string text = transfer_cut_text(cut);
        const std::string first_line = text.substr(0, text.find('\n'));
        EXPECT_EQ(first_line, "No answer from the CZ-1 within 0.3 seconds. Is memory protect on?");
        EXPECT_LE(first_line.size() + std::string("Not heard: ").size(), 79u);
        EXPECT_THAT(text, HasSubstr("Check the CZ-1")) << "the checklist follows";
    }
    EXPECT_EQ(cz1.edit_buffer(), SimCz1::generated_tone(0));
    EXPECT_EQ(cz1.counts().refused_requests, 1);

    cz1.settings().memory_protect = false;
    audition_tone(machine, 0, tone);
    EXPECT_EQ(cz1.edit_buffer(), tone);
}

}  // namespace
}  // namespace czlib::testing
