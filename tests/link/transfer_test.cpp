/*
 * Runs downloads and uploads against a simulated CZ-1 and checks the bytes on the wire, what the
 * caller gets back and what the instrument stored. WireTest puts a recorder between port and
 * instrument to compare whole messages in both directions; other tests cut an exchange short by a
 * key, by silence or by a failing port. A cut must leave the caller's tone and name table as they
 * were, and several tests go on to check that the next exchange still works. Many keys are pressed
 * from sim.on_status_read, which ties them to a known byte count.
 */
#include "commands/transfer_report.h"
#include "support/probed_sim_mpu.h"
#include "link/transfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "link/link_fixture.h"
#include "link/wire_recorder.h"
#include "support/failing_port.h"
#include "core/errors.h"
#include "support/nibbles.h"

namespace czlib {
namespace {

using testing::entry_text;
using testing::LinkTest;
using testing::named_tone;
using testing::Recorder;
using testing::SentByte;
using Bytes = std::vector<std::uint8_t>;

// Gives the caller's tone a known content before an exchange that is to fail, so that even a
// partly stored answer would show.
Tone filled(std::uint8_t value) {
    Tone tone;
    tone.fill(value);
    return tone;
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The instrument on channel 3, addressed with the channel index 2.
struct WireTest : ::testing::Test {
    // The recorder is built before the port that takes its address, so its pointer back to the
    // port can only be set here. The count is read after the reset, which leaves what the reset
    // itself brought in out of taken().
    WireTest() {
        mpu_reset(sim);
        recorder.sim = &sim;
        recorder.taken_at_reset = sim.record().received.size();
    }
    Bytes taken() const {
        const Bytes& all = sim.record().received;
        return Bytes(all.begin() + static_cast<long>(recorder.taken_at_reset), all.end());
    }
    SimCz1 cz1{3};
    Recorder recorder{cz1};
    ProbedSimMpu sim{&recorder};
    ScreenConsole console{20};
    Machine machine{console, sim};
};

// The answer as WireTest sees it: the low half of 0x72 is the channel index 2, so these bytes do
// not fit a test on another channel.
const Bytes answer = {0xF0, 0x44, 0x00, 0x00, 0x72, 0x30};

TEST_F(WireTest, DownloadBytesInBothDirections) {
    Tone tone{};
    cz_request_tone(machine, 2, 5, tone);

    // The request and the go-ahead go out together, before any answer: the
    // instrument takes them in order.
    const std::vector<SentByte> sent = {
        {0xF0, 0}, {0x44, 0}, {0x00, 0}, {0x00, 0}, {0x72, 0}, {0x11, 0}, {0x05, 0},  // the request
        {0x72, 0}, {0x31, 0},                                                        // the go-ahead
        {0xF7, 295},                                                                 // the closing byte
    };
    // The number beside each byte is how many bytes the host had taken when it sent it. The
    // closing F7 waits for the whole answer: 6 opening bytes, 288 nibble bytes and the
    // instrument's F7 make 295.
    EXPECT_EQ(recorder.sent, sent);
    EXPECT_EQ(taken(), concat({answer, testing::nibbles_of(cz1.memory(5)), {0xF7}}));
    EXPECT_EQ(tone, cz1.memory(5));
    EXPECT_EQ(cz1.counts().downloads, 1);
}

TEST_F(WireTest, UploadBytesInBothDirections) {
    Tone tone = named_tone("ABCDEFGHIJKLMNOP");
    // The two halves differ so that their order shows: 0x5A goes out as 0x0A and then 0x05, low
    // half first, at indices 7 and 8, right after the seven opening bytes.
    tone[0] = 0x5A;
    NameTable names{};
    cz_send_tone(machine, 2, 9, tone, names);

    // The whole message at once, closed by the host's F7, before any answer.
    std::vector<SentByte> sent = {{0xF0, 0}, {0x44, 0}, {0x00, 0}, {0x00, 0}, {0x72, 0}, {0x21, 0}, {0x09, 0}};
    for (std::uint8_t nibble : testing::nibbles_of(tone)) sent.push_back({nibble, 0});
    sent.push_back({0xF7, 0});
    EXPECT_EQ(recorder.sent, sent);
    EXPECT_EQ(sent[7], (SentByte{0x0A, 0}));
    EXPECT_EQ(sent[8], (SentByte{0x05, 0}));
    EXPECT_EQ(sim.record().message_writes, 1) << "one write for the whole message";
    EXPECT_EQ(taken(), concat({answer, {0xF7}}));
    EXPECT_EQ(cz1.memory(9), tone);
    EXPECT_EQ(cz1.counts().uploads, 1);
}

TEST_F(LinkTest, DownloadOfANameArrivesAsItsNibblePairs) {
    cz1.set_memory(7, named_tone("ABCDEFGHIJKLMNOP", 0x3C));
    Tone tone{};
    std::size_t before = sim.record().received.size();
    cz_request_tone(machine, 0, 7, tone);
    EXPECT_EQ(std::string(tone.begin() + name_offset, tone.end()), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(tone[0], 0x3C);
    const Bytes& taken = sim.record().received;
    // Each tone byte takes two places, so the name begins at 2 * 128 = 256. Its first letter 'A'
    // is 0x41 and arrives as 01 04; its last, 'P', is 0x50 and arrives as 00 05 at 286 and 287.
    std::size_t data = before + 6;  // the nibble bytes follow the 6-byte answer
    EXPECT_EQ(taken[data + 256], 0x01);
    EXPECT_EQ(taken[data + 257], 0x04);
    EXPECT_EQ(taken[data + 286], 0x00);
    EXPECT_EQ(taken[data + 287], 0x05);
}

TEST_F(LinkTest, UploadNamesItsLocationOnly) {
    NameTable names;
    // A letter that is not in the uploaded names marks the entries, so a write to a neighbouring
    // location would show.
    names.fill('x');
    Tone tone = named_tone("ABCDEFGHIJKLMNOP");
    cz_send_tone(machine, 0, 4, tone, names);
    for (int location = 0; location < memory_locations; ++location)
        EXPECT_EQ(entry_text(names, location), location == 4 ? "ABCDEFGHIJKLMNOP" : std::string(16, 'x'));
    EXPECT_EQ(cz1.memory(4), tone);

    // The first location is tried as well, at the edge of the table. The shorter name arrives
    // padded with spaces to 16 characters.
    cz_send_tone(machine, 0, 0, named_tone("FIRST"), names);
    EXPECT_EQ(entry_text(names, 0), "FIRST           ");
    EXPECT_EQ(entry_text(names, 1), std::string(16, 'x'));
}

TEST_F(LinkTest, ActiveSensingAmongTheInstrumentsBytesIsLeftOut) {
    // A sensing byte taken for data would shift the nibbles after it. The upload sends on the tone
    // just downloaded, so both directions are run with the extra bytes.
    sim.options().active_sensing_every = 3;
    Tone tone{};
    cz_request_tone(machine, 0, 30, tone);
    EXPECT_EQ(tone, cz1.memory(30));
    NameTable names{};
    cz_send_tone(machine, 0, 31, tone, names);
    EXPECT_EQ(cz1.memory(31), tone);
}

// The instrument listens on channel 5; the host addresses channel 1.
struct OtherChannel : LinkTest {
    OtherChannel() : LinkTest(5) {}
};

TEST_F(OtherChannel, ExchangeStallsUntilAKeyCutsItShort) {
    struct Case {
        const char* direction;
        std::function<void(Machine&, NameTable&)> run;
        // The bytes sent by the end of the exchange. A download sends 7 for the request, 2 for the
        // go-ahead and a closing F7 even though it was cut, 10 in all; an upload sends 7 + 288 + 1
        // = 296.
        std::size_t sends;
        const char* says;
    };
    const Tone tone = named_tone("NEVER SENT");
    const Case cases[] = {
        {"download", [](Machine& m, NameTable&) {
             Tone received = filled(0x77);
             cz_request_tone(m, 0, 3, received);
         }, 10, "Transfer cancelled by a key press. Nothing was changed."},
        // The whole message went out before the wait for an answer.
        {"upload", [&](Machine& m, NameTable& names) { cz_send_tone(m, 0, 3, tone, names); }, 296,
         "Key pressed before the CZ-1 confirmed the tone. The name list was not changed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        std::size_t sent_before = sim.record().sent.size();
        NameTable names;
        names.fill('n');
        const NameTable old = names;
        // The instrument ignores messages for another channel, so no answer comes and the key
        // arrives during the wait.
        console.press_when_idle("x");
        try {
            c.run(machine, names);
            ADD_FAILURE() << "no cut";
        } catch (const TransferCut& cut) {
            EXPECT_EQ(cut.cause, TransferCut::Cause::key_press);
            EXPECT_EQ(transfer_cut_text(cut), c.says);
        }
        EXPECT_EQ(console.keys_left(), 0u) << "the key that cut it has been taken";
        EXPECT_EQ(sim.record().sent.size() - sent_before, c.sends);
        EXPECT_EQ(names, old);
    }
    // One request was ignored in each of the two cases, and the upload, though sent in full, has
    // not touched the memory.
    EXPECT_EQ(cz1.memory(3), SimCz1::generated_tone(3));
    EXPECT_EQ(cz1.counts().ignored_requests, 2);
}

// Presses a key once the interface has handed the host `after` bytes: the
// receive after the next yields -1.
void press_after_taking(ProbedSimMpu& sim, ScreenConsole& console, std::size_t after) {
    // The goal is counted from the bytes already received, so this has to be called right before
    // the exchange it is to cut. The hook removes itself to press the key only once; as that can
    // destroy the running lambda, nothing may follow it.
    std::size_t goal = sim.record().received.size() + after;
    sim.on_status_read = [&sim, &console, goal] {
        if (sim.record().received.size() < goal) return;
        console.press('k');
        sim.on_status_read = nullptr;
    };
}

TEST_F(LinkTest, KeyPartWayThroughADownloadStoresNothingAndSpoilsNoLaterDownload) {
    // The key falls in three places: inside the 6-byte answer, after 100 nibble bytes, and with
    // one nibble byte still to come.
    for (std::size_t after : {3u, 6u + 100u, 6u + 287u}) {
        SCOPED_TRACE(after);
        Tone tone = filled(0x77);
        std::size_t sent_before = sim.record().sent.size();
        press_after_taking(sim, console, after);
        EXPECT_THROW(cz_request_tone(machine, 0, 12, tone), TransferCut);
        EXPECT_EQ(tone, filled(0x77)) << "nothing stored";
        EXPECT_EQ(sim.record().sent.size() - sent_before, 10u) << "the exchange ran to its end";
        EXPECT_EQ(console.keys_left(), 0u);

        // What the instrument still sent for the cut exchange is not read into the next.
        cz_request_tone(machine, 0, 13, tone);
        EXPECT_EQ(tone, cz1.memory(13));
    }
}

// While the answer keeps coming, with never a wait between its bytes, the
// keyboard is still looked at once in 64 of them: a key pressed at any byte
// stops the reading within 64 bytes, not at the answer's end.
TEST_F(LinkTest, AKeyDuringAnAnswerThatKeepsComingStopsTheReadingWithin64Bytes) {
    std::size_t latest = 0;  // the most bytes taken after the key, over every byte it came at
    // The last start is 6 + 288 - 64 = 230, which leaves 64 bytes before the closing F7. With a
    // later key the answer could end before the next look at the keyboard was due.
    for (std::size_t after = 1; after <= 6 + 288 - 64; ++after) {
        SCOPED_TRACE(after);
        const std::size_t taken_before = sim.record().received.size();
        const std::size_t closed = sim.record().sent.size() + 10;  // the request with its go-ahead, then F7
        std::optional<std::size_t> pressed_at, closed_at;
        // Notes two moments: how many bytes had been taken when the key was pressed, and how many
        // when the tenth byte, the closing F7, was seen to have gone out. The difference is what
        // was read after the key.
        sim.on_status_read = [&] {
            const std::size_t taken = sim.record().received.size() - taken_before;
            if (!pressed_at && taken >= after) {
                console.press('k');
                pressed_at = taken;
            }
            if (!closed_at && sim.record().sent.size() >= closed) closed_at = taken;
        };
        Tone tone = filled(0x77);
        EXPECT_THROW(cz_request_tone(machine, 0, 12, tone), TransferCut);
        // The hook refers to variables of this round of the loop, so it must be gone before they
        // are.
        sim.on_status_read = nullptr;
        ASSERT_TRUE(pressed_at && closed_at);
        EXPECT_LE(*closed_at - *pressed_at, 64u);
        latest = std::max(latest, *closed_at - *pressed_at);
        EXPECT_EQ(tone, filled(0x77));
        EXPECT_EQ(console.keys_left(), 0u);
    }
    // Since the key was tried at each position, one of them comes right after a look at the
    // keyboard and has to wait the full 64 bytes.
    EXPECT_EQ(latest, 64u) << "looked at more often than once in 64 bytes";
}

TEST_F(LinkTest, KeyBeforeTheUploadIsConfirmedLeavesTheNamesAndSpoilsNoLaterUpload) {
    NameTable names{};
    // Two of the answer's six bytes have been taken, so the whole message is already out but its
    // confirmation, the instrument's F7, is not in. The name is entered only after that.
    press_after_taking(sim, console, 2);
    EXPECT_THROW(cz_send_tone(machine, 0, 20, named_tone("HALF"), names), TransferCut);
    EXPECT_EQ(names, NameTable{});
    EXPECT_TRUE(cz1.idle()) << "the message was closed";
    EXPECT_EQ(console.keys_left(), 0u);
    // The next upload goes through.
    cz_send_tone(machine, 0, 20, named_tone("WHOLE"), names);
    EXPECT_EQ(entry_text(names, 20), "WHOLE           ");
    EXPECT_EQ(cz1.memory(20), named_tone("WHOLE"));
}

// On a paced wire the instrument's closing answer takes a byte's time and
// more to come: a key pressed right after the last byte went out cuts the wait.
struct PacedLink : LinkTest {
    PacedLink() : LinkTest(1, SimMpu::Options{.paced = true}) {}
};

TEST_F(PacedLink, KeyBeforeTheUploadIsConfirmedLeavesTheNameAsItWas) {
    NameTable names{};
    // The count at which the upload is complete: 7 opening bytes, 288 nibble bytes and the F7, on
    // top of what was sent before.
    std::size_t goal = sim.record().sent.size() + 7 + 288 + 1;
    // Watches the bytes sent, not those received, since the key has to fall after the last byte
    // out and before the answer. A byte already waiting would be taken ahead of the key, which is
    // why the wire is paced.
    sim.on_status_read = [&] {
        if (sim.record().sent.size() < goal) return;
        console.press('k');
        sim.on_status_read = nullptr;
    };
    try {
        cz_send_tone(machine, 0, 40, named_tone("UNCONFIRMED"), names);
        ADD_FAILURE() << "no cut";
    } catch (const TransferCut& cut) {
        EXPECT_EQ(cut.cause, TransferCut::Cause::key_press);
        EXPECT_LE(transfer_cut_text(cut).size(), 80u);
        EXPECT_NE(transfer_cut_text(cut).find("not changed"), std::string::npos) << transfer_cut_text(cut);
    }
    EXPECT_EQ(names, NameTable{});
    EXPECT_EQ(console.keys_left(), 0u);
}

using testing::FailingPort;

// An instrument whose answers stop for good after the first `keep` bytes.
class AnswerStopping : public MidiDevice {
public:
    // Only a reference is kept, so the wrapped device must outlive this one.
    AnswerStopping(MidiDevice& device, std::size_t keep) : device_(device), keep_(keep) {}
    void receive(std::uint8_t byte, std::vector<std::uint8_t>& reply) override {
        std::vector<std::uint8_t> all;
        // The wrapped device still gets each byte and goes through the exchange as usual; only
        // what it says is cut off.
        device_.receive(byte, all);
        pass(all, reply);
    }
    std::string description() const override { return device_.description(); }
    void act(Clock::time_point now, std::vector<std::uint8_t>& sent_unasked) override {
        std::vector<std::uint8_t> all;
        device_.act(now, all);
        pass(all, sent_unasked);
    }
    std::optional<Clock::time_point> next_act() const override { return device_.next_act(); }

private:
    // The count covers replies and unasked bytes together and is not set back, so one object can
    // cut one answer and stays silent from then on.
    void pass(const std::vector<std::uint8_t>& all, std::vector<std::uint8_t>& out) {
        for (std::uint8_t byte : all)
            if (given_ < keep_) {
                out.push_back(byte);
                ++given_;
            }
    }
    MidiDevice& device_;
    std::size_t keep_;
    std::size_t given_ = 0;
};

// An answer that stops before its F7 is said to have stopped part-way, with
// how far it got, not as an instrument that never answered.
TEST(AnswerStopped, AnAnswerThatStopsBeforeItsEndSaysHowFarItGot) {
    SimCz1 cz1{1};
    // Lets through the 6 opening bytes and 100 nibble bytes, which is the 106 in the expected
    // text.
    AnswerStopping stopping(cz1, 6 + 100);
    ProbedSimMpu sim{&stopping, on_own_clock()};
    mpu_reset(sim);
    ScreenConsole console{20};
    // The 2000 milliseconds given here are the 2 seconds in the expected text.
    Machine machine{console, sim, AnswerWait{std::chrono::milliseconds(2000), std::nullopt}};
    Tone tone = filled(0x77);
    try {
        cz_request_tone(machine, 0, 5, tone);
        ADD_FAILURE() << "a cut answer was taken";
    } catch (const TransferCut& cut) {
        EXPECT_EQ(cut.cause, TransferCut::Cause::no_answer);
        // Just the first line of the text is compared; what follows the line break is left open.
        EXPECT_EQ(transfer_cut_text(cut).substr(0, transfer_cut_text(cut).find('\n')),
                  "The CZ-1's answer stopped part-way, after 106 bytes, before its end (F7): nothing more came within 2 seconds.");
    }
    EXPECT_EQ(tone, filled(0x77));
}

TEST_F(LinkTest, PortFailureEndsTheExchangeWithTheReason) {
    struct Case {
        const char* what;
        bool upload;
        int writes_left, reads_left;
        const char* reason;
    };
    // 1000 is more than an exchange moves either way, at most 296 bytes out and 295 in, so the
    // other limit is the one that strikes. The 8 falls within the nine bytes of request and
    // go-ahead, and the 6 stops the upload short of the instrument's closing F7.
    const Case cases[] = {
        {"download, a send", false, 8, 1000, "No such device"},
        {"download, a receive", false, 1000, 50, "Input/output error"},
        {"upload, a send", true, 100, 1000, "No such device"},
        {"upload, the answer", true, 1000, 6, "Input/output error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh port because the limits are used up as it runs. The simulated
        // port beneath is shared by the cases, so bytes left there would reach the next one.
        FailingPort port(sim, c.writes_left, c.reads_left);
        Machine failing{console, port};
        NameTable names{};
        Tone tone = filled(0x77);
        try {
            if (c.upload)
                cz_send_tone(failing, 0, 1, named_tone("LOST"), names);
            else
                cz_request_tone(failing, 0, 1, tone);
            ADD_FAILURE() << "no failure";
        } catch (const TransferCut& cut) {
            EXPECT_EQ(cut.cause, TransferCut::Cause::port_failure);
            EXPECT_NE(transfer_cut_text(cut).find(c.reason), std::string::npos) << transfer_cut_text(cut);
            EXPECT_NE(transfer_cut_text(cut).find("nothing was changed"), std::string::npos) << transfer_cut_text(cut);
        }
        EXPECT_EQ(names, NameTable{});
        EXPECT_EQ(tone, filled(0x77));
        // Drop whatever the failed exchange left, for the next case.
        while (!(sim.read_status() & mpu::receive_empty)) sim.read_data();
    }
}

}  // namespace
}  // namespace czlib
