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

// The link sends nothing to a model without an edit buffer; the command says why.
struct InstrumentWithoutAnEditBuffer : LinkTest {
    InstrumentWithoutAnEditBuffer() : LinkTest(SimCz1::Settings{.model = cz::Model::cz230s}) { machine.instrument = cz::Model::cz230s; }
};

TEST_F(InstrumentWithoutAnEditBuffer, AToneForTheEditBufferIsRefusedAndNothingSent) {
    const Tone user_96 = cz1.memory(0x60);
    for (bool held_back : {false, true}) {
        SCOPED_TRACE(held_back);
        try {
            if (held_back)
                audition_tone(machine, 0, named_tone("NOT HEARD"));
            else
                send_to_edit_buffer(machine, 0, named_tone("NOT HEARD"));
            ADD_FAILURE() << "sent";
        } catch (const Error& refusal) {
            EXPECT_EQ(std::string(refusal.what()), "the CZ-230S has no edit buffer to audition in");
        }
    }
    EXPECT_TRUE(sim.record().sent.empty());
    EXPECT_EQ(cz1.memory(0x60), user_96);
}

}  // namespace
}  // namespace czlib::testing
