// An instrument that sends on another channel than it listens on, and one
// that ends the tone it offers only after the receiver has ended it.

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "core/mpu_port.h"
#include "core/wire.h"
#include "link/link_fixture.h"
#include "link/name_scan.h"
#include "link/panel_offer.h"
#include "link/transfer.h"

namespace czlib {
namespace {

using testing::LinkTest;
using testing::named_tone;

// Offers `tone` from the panel and takes it as czlib listening on channel index `channel`.
Offer offer_and_take(LinkTest& link, const Tone& tone, std::int16_t channel = 0) {
    // The offer is already waiting at the port when the listener starts, so the listener finds the
    // opening bytes first. The check on offer_panel_tone is an EXPECT because GoogleTest's ASSERT
    // macros cannot be used in a function that returns a value.
    link.cz1.set_edit_buffer(tone);
    std::vector<std::uint8_t> offer;
    EXPECT_TRUE(link.cz1.offer_panel_tone(offer));
    link.sim.arrive(offer);
    return take_offered_tone(link.machine, channel, [](Key) { return false; });
}

// The parameter decides when the instrument sends its F7: with true it waits until the receiver
// has ended, with false it ends at once.
struct OfferEnd : LinkTest, ::testing::WithParamInterface<bool> {
    OfferEnd() : LinkTest(SimCz1::Settings{.offer_end_after_receivers = GetParam()}) {}
};

TEST_P(OfferEnd, TheToneArrivesWhicheverSideEndsFirst) {
    const Tone tone = named_tone("FROM THE PANEL", 0x05);
    // The second offer goes over the same link, so a byte or a half-finished state left by the
    // first would spoil it.
    for (int offers = 1; offers <= 2; ++offers) {
        Offer offer = offer_and_take(*this, tone);
        EXPECT_EQ(offer.loss, Offer::Loss::none);
        ASSERT_TRUE(offer.tone);
        EXPECT_EQ(*offer.tone, tone);
        EXPECT_EQ(offer.channel, 0);
        EXPECT_EQ(cz1.counts().offers_taken, offers);
        EXPECT_TRUE(cz1.idle());
        EXPECT_TRUE(sim.read_status() & mpu::receive_empty) << "the instrument's F7 has been taken";
    }
}

// Bool() runs the test with false and with true. The names keep to letters, digits and
// underscores, which is what GoogleTest accepts in a test name.
INSTANTIATE_TEST_SUITE_P(Instruments, OfferEnd, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "waits_for_the_receiver" : "ends_at_once"; });

// An offer that brings no tone says why, as data: the words are the listener's.
struct LostOffer {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing. The
    // bytes are built when the test runs, not when the table is set up.
    std::vector<std::uint8_t> (*bytes)();
    Offer::Loss loss;
};

// The panel's offer, F0 44 00 00 70 21 60, then the nibbles of a tone, cut at `nibbles`.
std::vector<std::uint8_t> offered(std::size_t nibbles) {
    // The count must not exceed the tone's 288 nibble bytes, or the copy would run past the end of
    // the list.
    std::vector<std::uint8_t> bytes{0xF0, 0x44, 0x00, 0x00, 0x70, 0x21, 0x60};
    std::vector<std::uint8_t> all;
    const Tone tone = named_tone("LOST", 0x05);
    cz::append_nibbles(all, tone);
    bytes.insert(bytes.end(), all.begin(), all.begin() + static_cast<std::ptrdiff_t>(nibbles));
    return bytes;
}

class LostOffers : public LinkTest, public ::testing::WithParamInterface<LostOffer> {};

TEST_P(LostOffers, SayWhyAsData) {
    sim.arrive(GetParam().bytes());
    Offer offer = take_offered_tone(machine, 0, [](Key) { return false; });
    EXPECT_FALSE(offer.tone);
    EXPECT_EQ(offer.loss, GetParam().loss);
    if (offer.loss == Offer::Loss::not_a_tone) {
        EXPECT_FALSE(offer.tone_fault.reason.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Offers, LostOffers,
    ::testing::Values(LostOffer{"given_up",
                                [] {
                                    // No nibble at all: the F7 comes straight after the seven
                                    // opening bytes.
                                    std::vector<std::uint8_t> bytes = offered(0);
                                    bytes.push_back(0xF7);
                                    return bytes;
                                },
                                Offer::Loss::given_up},
                      LostOffer{"broken_off",
                                [] {
                                    // After 100 of 288 nibble bytes a new F0 comes where a nibble
                                    // is due, so the offer ends without an F7 of its own.
                                    std::vector<std::uint8_t> bytes = offered(100);
                                    for (std::uint8_t byte : {0xF0, 0x44, 0x00, 0x00, 0x70, 0x4D, 0x00, 0xF7}) bytes.push_back(byte);
                                    return bytes;
                                },
                                Offer::Loss::broken_off},
                      LostOffer{"not_a_tone",
                                [] {
                                    // The length is that of a whole tone, so that only the content
                                    // can be at fault. The seven opening bytes take indices 0 to
                                    // 6, which makes index 10 the fourth nibble byte, and 0x1F is
                                    // above the highest nibble, 0x0F.
                                    std::vector<std::uint8_t> bytes = offered(cz::tone_message.nibbles());
                                    bytes[10] = 0x1F;  // no nibble
                                    bytes.push_back(0xF7);
                                    return bytes;
                                },
                                Offer::Loss::not_a_tone}),
    [](const auto& info) { return std::string(info.param.name); });

// Listening on channel 1, sending on channel 3.
struct SendsOnAnotherChannel : LinkTest {
    // The settings count channels from 1, while the exchanges and the note count from 0: sending
    // on channel 3 is noted as 2.
    SendsOnAnotherChannel() : LinkTest(SimCz1::Settings{.channel = 1, .transmit_channel = 3}) {
        machine.answer_wait.limit = std::chrono::milliseconds(300);
        machine.answer_channel = &note;
    }
    AnswerChannelNote note;
};

TEST_F(SendsOnAnotherChannel, EveryExchangeIsTakenAndTheChannelNoted) {
    Tone tone{};
    cz_request_tone(machine, 0, 5, tone);
    EXPECT_EQ(tone, cz1.memory(5));
    EXPECT_EQ(note.other, std::int16_t{2});

    NameTable names{};
    const Tone sent = named_tone("ON CHANNEL 1", 0x21);
    cz_send_tone(machine, 0, 9, sent, names);
    EXPECT_EQ(cz1.memory(9), sent);
    OperationMemory memory{};
    cz_request_operation_memory(machine, 0, 4, memory);
    EXPECT_EQ(memory, cz1.operation_memory(4));
    scan_cz_names(machine, 0, names);
    // The count runs over the whole test, so the single tone requested at the start is in it along
    // with what the scan asks for.
    EXPECT_EQ(cz1.counts().downloads, 66);
    // The first call hands out the noted channel and the second brings nothing, although several
    // exchanges came in on that channel.
    EXPECT_EQ(note.unsaid(), std::int16_t{2});
    EXPECT_EQ(note.unsaid(), std::nullopt) << "said once";
}

TEST_F(SendsOnAnotherChannel, AnOfferIsTakenOnItsChannelAndAnsweredOnCzlibs) {
    const Tone tone = named_tone("CHANNEL 3 TONE");
    Offer offer = offer_and_take(*this, tone);
    EXPECT_EQ(offer.loss, Offer::Loss::none);
    ASSERT_TRUE(offer.tone);
    EXPECT_EQ(*offer.tone, tone);
    // The offer carries the index the instrument sent on, 2, not the 0 that czlib listened with.
    // That the instrument counts the offer as taken shows that the answer reached it on channel 1,
    // where it listens.
    EXPECT_EQ(offer.channel, 2);
    EXPECT_EQ(cz1.counts().offers_taken, 1);
}

TEST_F(LinkTest, AnAnswerOnCzlibsOwnChannelIsNotNoted) {
    AnswerChannelNote note;
    // Without a note attached the last check would hold whatever channel the answer came on.
    machine.answer_channel = &note;
    Tone tone{};
    cz_request_tone(machine, 0, 5, tone);
    EXPECT_EQ(note.other, std::nullopt);
}

}  // namespace
}  // namespace czlib
