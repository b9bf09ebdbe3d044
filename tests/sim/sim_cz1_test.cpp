/*
 * Plays the host's side of the system exclusive exchanges with the simulated CZ-1, byte by byte,
 * and compares its answers, memories and counters. A request is answered with a short header
 * ending in 0x30; then either the host gives the go-ahead and receives data, or it sends data and
 * receives F7. The instrument keeps its place in an exchange between calls of feed, so a test can
 * stop halfway and look. It is idle again once the message is closed, in most exchanges by the
 * host's F7. The later tests turn port names and tool arguments into the settings of such an
 * instrument.
 */
#include "sim/sim_cz1.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "sim/sim_port.h"
#include "support/nibbles.h"

namespace czlib {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Collects what the instrument sends while it takes the bytes one at a time. The exchange is not
// reset between calls, so a message may be spread over several of them, and an empty result means
// that it kept silent.
Bytes feed(SimCz1& cz1, const Bytes& bytes) {
    Bytes reply;
    for (std::uint8_t byte : bytes) cz1.receive(byte, reply);
    return reply;
}

// The channel byte is 0x70 plus the channel counted from 0, so 0x70 is channel 1 and 0x74 channel
// 5. There is no closing F7, because the same message goes on with the go-ahead or the data.
Bytes request(std::uint8_t code, std::uint8_t channel_byte, std::uint8_t location) {
    return {0xF0, 0x44, 0x00, 0x00, channel_byte, code, location};
}

Tone tone_of(std::uint8_t fill) {
    Tone tone;
    tone.fill(fill);
    return tone;
}

TEST(SimCz1, DownloadAnswersTheRequestThenSendsTheToneAfterTheGoAhead) {
    SimCz1 cz1;
    EXPECT_EQ(feed(cz1, request(0x11, 0x70, 5)), (Bytes{0xF0, 0x44, 0x00, 0x00, 0x70, 0x30}));
    // The go-ahead is two bytes, the channel byte and 0x31. The first alone must not start the
    // tone.
    EXPECT_EQ(feed(cz1, {0x70}), Bytes{});
    Bytes expected = testing::nibbles_of(cz1.memory(5));
    expected.push_back(0xF7);
    EXPECT_EQ(feed(cz1, {0x31}), expected);
    // The instrument has closed its own message with F7, but the exchange lasts until the host
    // closes its message too.
    EXPECT_FALSE(cz1.idle());
    EXPECT_EQ(feed(cz1, {0xF7}), Bytes{});
    EXPECT_TRUE(cz1.idle());
    EXPECT_EQ(cz1.counts().downloads, 1);
}

TEST(SimCz1, UploadIsStoredOnceTheLastNibbleIsInAndConfirmedWithF7) {
    SimCz1 cz1;
    Tone tone = tone_of(0x5A);
    EXPECT_EQ(feed(cz1, request(0x21, 0x70, 63)), (Bytes{0xF0, 0x44, 0x00, 0x00, 0x70, 0x30}));
    Bytes nibbles = testing::nibbles_of(tone);
    // One nibble is held back to show that the memory changes in one step: with all but the last
    // one received, the old tone is still there and nothing has been answered.
    EXPECT_EQ(feed(cz1, Bytes(nibbles.begin(), nibbles.end() - 1)), Bytes{});
    EXPECT_EQ(cz1.memory(63), SimCz1::generated_tone(63));
    EXPECT_EQ(feed(cz1, {nibbles.back()}), Bytes{0xF7});
    EXPECT_EQ(cz1.memory(63), tone);
    EXPECT_EQ(cz1.counts().uploads, 1);
    EXPECT_FALSE(cz1.idle()) << "the host's F7 closes its message";
    EXPECT_EQ(feed(cz1, {0xF7}), Bytes{});
    EXPECT_TRUE(cz1.idle());

    // The memory keeps the upload for the next download.
    feed(cz1, request(0x11, 0x70, 63));
    feed(cz1, {0x70});
    Bytes sent = feed(cz1, {0x31});
    // Each byte travels as two nibbles, the low one first: 0x5A is sent as 0x0A, 0x05.
    EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 2), (Bytes{0x0A, 0x05}));
}

// A host that does not wait for the answers must get the same result: the bytes already sent are
// taken as the next part of the exchange, and both answers come out in their usual order.
TEST(SimCz1, TakesAWholeUploadSentBeforeItsAnswerAndAGoAheadSentWithTheRequest) {
    SimCz1 cz1;
    Bytes upload = request(0x21, 0x70, 4);
    Tone tone = tone_of(0x21);
    cz::append_nibbles(upload, tone);
    upload.push_back(0xF7);
    EXPECT_EQ(feed(cz1, upload), (Bytes{0xF0, 0x44, 0x00, 0x00, 0x70, 0x30, 0xF7}));
    EXPECT_EQ(cz1.memory(4), tone);

    Bytes download = request(0x11, 0x70, 4);
    download.insert(download.end(), {0x70, 0x31});
    Bytes answer = feed(cz1, download);
    // Six bytes of header, 288 nibbles for the 144 bytes of the tone, and F7.
    EXPECT_EQ(answer.size(), 6u + 288u + 1u);
    EXPECT_EQ(feed(cz1, {0xF7}), Bytes{});
    EXPECT_TRUE(cz1.idle());
}

// One whole exchange with the instrument: the host's messages, everything it answered.
Bytes exchange(SimCz1& cz1, std::uint8_t code, std::uint8_t location, const Bytes& data = {}) {
    Bytes sent = request(code, 0x70, location);
    // Codes below 0x20 ask for data and need the go-ahead; those from 0x20 on carry data, which
    // follows the request directly. The closing F7 is the same for both, so each exchange ends
    // with the instrument idle unless it refused or lost the message.
    if (code < 0x20) {
        sent.insert(sent.end(), {0x70, 0x31});
    } else {
        cz::append_nibbles(sent, data);
    }
    sent.push_back(0xF7);
    return feed(cz1, sent);
}

TEST(SimCz1, AnswersTheOtherFormsOfTheFamily) {
    SimCz1 cz1;
    // The CZ-101 form: 128 bytes, no name.
    Bytes unnamed = exchange(cz1, 0x10, 8);
    // The 128 bytes without the name make 256 nibbles, between the six header bytes and F7.
    ASSERT_EQ(unnamed.size(), 6u + 256u + 1u);
    EXPECT_EQ(Bytes(unnamed.begin() + 6, unnamed.end() - 1),
              testing::nibbles_of(std::span(cz1.memory(8).data(), name_offset)));
    // Received in that form, a tone keeps the name stored at its location.
    const Tone before = cz1.memory(9);
    EXPECT_EQ(exchange(cz1, 0x20, 9, Bytes(name_offset, 0x11)), (Bytes{0xF0, 0x44, 0x00, 0x00, 0x70, 0x30, 0xF7}));
    // Only the part before name_offset may be replaced. The form has no room for a name, so
    // writing a whole tone here would destroy the stored one.
    EXPECT_EQ(Bytes(cz1.memory(9).begin(), cz1.memory(9).begin() + name_offset), Bytes(name_offset, 0x11));
    EXPECT_TRUE(std::equal(before.begin() + name_offset, before.end(), cz1.memory(9).begin() + name_offset));

    // The edit buffer: a tone sent there changes no memory.
    const Tone heard = tone_of(0x42);
    exchange(cz1, 0x21, 0x60, Bytes(heard.begin(), heard.end()));
    EXPECT_EQ(cz1.edit_buffer(), heard);
    for (int location = 0; location < memory_locations; ++location) {
        // Location 9 is left out because the unnamed upload above has changed it; the other
        // memories must still hold their first tones.
        EXPECT_TRUE(location == 9 || cz1.memory(location) == SimCz1::generated_tone(location)) << location;
    }
    // Location 0x60 can be read as well as written, so the tone sent there has to come back
    // through a normal download.
    Bytes played = exchange(cz1, 0x11, 0x60);
    EXPECT_EQ(Bytes(played.begin() + 6, played.end() - 1), testing::nibbles_of(heard));

    // Operation memories: 47 bytes answer a request, a 48-byte message stores one.
    Bytes operation = exchange(cz1, 0x12, 30);
    // Six header bytes, 40 nibbles for 20 bytes, and F7.
    ASSERT_EQ(operation.size(), 47u);
    EXPECT_EQ(Bytes(operation.begin() + 6, operation.end() - 1), testing::nibbles_of(SimCz1::generated_operation_memory(30)));
    Bytes upload = request(0x22, 0x70, 31);
    OperationMemory memory;
    memory.fill(0x07);
    cz::append_nibbles(upload, memory);
    upload.push_back(0xF7);
    // The seven bytes of the request, 40 nibbles and F7. The request is one byte longer than the
    // answer's header because it also carries a location.
    EXPECT_EQ(upload.size(), 48u);
    EXPECT_EQ(feed(cz1, upload), (Bytes{0xF0, 0x44, 0x00, 0x00, 0x70, 0x30, 0xF7}));
    EXPECT_EQ(cz1.operation_memory(31), memory);
    EXPECT_TRUE(cz1.idle());
}

// Every nibble byte a message to the instrument carries is 0x00-0x0F: a
// message with one above keeps the memory it is for as it was, whatever it carries.
TEST(SimCz1, ADataMessageWithANibbleAboveFifteenStoresNothing) {
    struct Case {
        const char* what;
        std::uint8_t code, location;
        std::size_t bytes;
    };
    const Case cases[] = {
        {"a CZ-1 tone", 0x21, 3, tone_size},
        {"a tone in the CZ-101 form", 0x20, 3, name_offset},
        {"an operation memory", 0x22, 3, operation_memory_size},
    };
    for (const Case& c : cases) {
        // 0x10 is the smallest value too large for a nibble and 0x7F the largest data byte MIDI
        // has. From 0x80 on a byte is a status byte, which breaks the message in another way.
        for (std::uint8_t nibble : {std::uint8_t{0x10}, std::uint8_t{0x40}, std::uint8_t{0x7F}}) {
            // The first and the last nibble are the two ends of the data: a check that starts late
            // or stops one short would miss one of them.
            for (std::size_t at : {std::size_t{0}, 2 * c.bytes - 1}) {
                SCOPED_TRACE(std::string(c.what) + ", nibble " + cz::hex_byte(nibble) + " at " + std::to_string(at));
                SimCz1 cz1;
                Bytes upload = request(c.code, 0x70, c.location);
                cz::append_nibbles(upload, Bytes(c.bytes, 0x11));
                // The data begins after the seven bytes of the request, so nibble 0 is at index 7.
                upload[7 + at] = nibble;
                upload.push_back(0xF7);
                feed(cz1, upload);
                // Both kinds of memory are compared in each case, so a bad message may change
                // neither the one it is for nor the one with the same number of the other kind.
                EXPECT_EQ(cz1.memory(c.location), SimCz1::generated_tone(c.location));
                EXPECT_EQ(cz1.operation_memory(c.location), SimCz1::generated_operation_memory(c.location));
                EXPECT_EQ(cz1.counts().uploads, 0);
                EXPECT_TRUE(cz1.idle());
            }
        }
    }
}

// A refusal has no message of its own: the instrument just does not answer, so an empty reply
// stands for it. Memory protection stops what would be written and still lets tones be read, while
// disabled tone data stops both.
TEST(SimCz1, KeepsSilentAsItsSettingsSay) {
    struct Case {
        const char* what;
        SimCz1::Settings settings;
        bool answers_downloads, takes_uploads;
    };
    const Case cases[] = {
        {"tone data disabled", {.tone_data = false}, false, false},
        {"memory protect on", {.memory_protect = true}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimCz1 cz1(c.settings);
        EXPECT_EQ(!exchange(cz1, 0x11, 2).empty(), c.answers_downloads);
        EXPECT_EQ(!exchange(cz1, 0x21, 2, Bytes(tone_size, 0x01)).empty(), c.takes_uploads);
        EXPECT_EQ(!exchange(cz1, 0x22, 2, Bytes(operation_memory_size, 0x01)).empty(), c.takes_uploads);
        // Not even the edit buffer takes a tone: an audition stays unheard.
        EXPECT_EQ(!exchange(cz1, 0x21, cz::edit_buffer, Bytes(tone_size, 0x01)).empty(), c.takes_uploads);
        EXPECT_EQ(cz1.memory(2), SimCz1::generated_tone(2));
        // The edit buffer starts out with the tone of the first memory, so this shows that the
        // refused audition did not reach it.
        EXPECT_EQ(cz1.edit_buffer(), SimCz1::generated_tone(0));
        EXPECT_TRUE(cz1.idle());
    }
}

// Here the instrument speaks first: it offers its edit buffer with the code of an upload, and the
// receiver's answer takes the place of the header it would send itself.
TEST(SimCz1, OffersThePanelsToneAndWaitsForAnAnswer) {
    SimCz1 cz1;
    Bytes offer;
    ASSERT_TRUE(cz1.offer_panel_tone(offer));
    EXPECT_EQ(offer, (Bytes{0xF0, 0x44, 0x00, 0x00, 0x70, 0x21, 0x60}));
    // The 0xF8 inside the answer is a real-time byte, which may fall anywhere in a message and
    // must not disturb it.
    Bytes tone = feed(cz1, {0xF0, 0x44, 0x00, 0xF8, 0x00, 0x70, 0x30});
    Bytes expected = testing::nibbles_of(cz1.edit_buffer());
    expected.push_back(0xF7);
    EXPECT_EQ(tone, expected);
    EXPECT_EQ(feed(cz1, {0xF7}), Bytes{});
    EXPECT_EQ(cz1.counts().offers_taken, 1);

    // Nobody answers: a request comes instead. The offer ends with F7 and the
    // request is answered.
    ASSERT_TRUE(cz1.offer_panel_tone(offer));
    // The F7 in front closes the abandoned offer, and the usual answer follows in the same reply.
    // A host that requests at that moment therefore has to expect one byte before the header.
    EXPECT_EQ(feed(cz1, request(0x11, 0x70, 3)), (Bytes{0xF7, 0xF0, 0x44, 0x00, 0x00, 0x70, 0x30}));
    // Or it gives up on its own.
    SimCz1 other;
    ASSERT_TRUE(other.offer_panel_tone(offer));
    Bytes end;
    other.give_up_offer(end);
    EXPECT_EQ(end, Bytes{0xF7});
    EXPECT_TRUE(other.idle());
}

// With this setting the instrument holds back its F7 until the receiver has sent one. A receiver
// that waits for F7 before closing its own message would then wait for good, so the tone has to
// count as complete after its last nibble.
TEST(SimCz1, EndsAnOfferAfterTheReceiversF7WhenItsSettingSaysSo) {
    SimCz1 cz1({.offer_end_after_receivers = true});
    Bytes offer;
    ASSERT_TRUE(cz1.offer_panel_tone(offer));
    EXPECT_EQ(feed(cz1, {0xF0, 0x44, 0x00, 0x00, 0x70, 0x30}), testing::nibbles_of(cz1.edit_buffer())) << "no F7 yet";
    EXPECT_EQ(feed(cz1, {0xF7}), Bytes{0xF7});
    EXPECT_TRUE(cz1.idle());
    EXPECT_EQ(cz1.counts().offers_taken, 1);
}

TEST(SimCz1, AnswersAndOffersOnItsTransmitChannel) {
    // Listening on channel 2, sending on channel 6.
    SimCz1 cz1({.channel = 2, .transmit_channel = 6});
    // The request goes out with 0x71 for channel 2 and is answered with 0x75 for channel 6, so the
    // host cannot expect its own channel byte back.
    EXPECT_EQ(feed(cz1, request(0x11, 0x71, 5)), (Bytes{0xF0, 0x44, 0x00, 0x00, 0x75, 0x30}));
    // The go-ahead carries the channel the instrument listens on, not the one it has just answered
    // on.
    feed(cz1, {0x71, 0x31, 0xF7});
    EXPECT_TRUE(cz1.idle());
    EXPECT_EQ(feed(cz1, request(0x11, 0x75, 5)), Bytes{}) << "it listens on its receive channel only";
    EXPECT_EQ(cz1.counts().ignored_requests, 1);
    Bytes offer;
    ASSERT_TRUE(cz1.offer_panel_tone(offer));
    EXPECT_EQ(offer, (Bytes{0xF0, 0x44, 0x00, 0x00, 0x75, 0x21, 0x60}));
    // The receiver answers on the channel the instrument listens on.
    EXPECT_EQ(feed(cz1, {0xF0, 0x44, 0x00, 0x00, 0x71, 0x30}).size(), 289u);
}

TEST(SimCz1, KeepsSilentOnAnotherChannel) {
    // A plain number is the channel counted from 1, so this instrument listens for 0x74.
    SimCz1 cz1(5);
    for (std::uint8_t code : {0x11, 0x21}) {
        for (std::uint8_t channel_byte : {0x70, 0x75, 0x7F}) {
            SCOPED_TRACE(channel_byte);
            EXPECT_EQ(feed(cz1, request(code, channel_byte, 0)), Bytes{});
            // The rest of an ignored exchange must pass in silence too and must not count as a
            // request of its own.
            EXPECT_EQ(feed(cz1, {0x70, 0x31, 0xF7}), Bytes{});
        }
    }
    // Two codes on three other channels make six requests, each counted once.
    EXPECT_EQ(cz1.counts().ignored_requests, 6);
    EXPECT_EQ(feed(cz1, request(0x11, 0x74, 0)), (Bytes{0xF0, 0x44, 0x00, 0x00, 0x74, 0x30}));
}

// An instrument left waiting for the rest of a lost message would be deaf to the host's next try.
// The F0 of a new request therefore ends whatever was open, and the request itself is answered at
// once.
TEST(SimCz1, ForgetsABrokenMessageAndAnswersTheRequestThatBrokeIt) {
    struct Case {
        const char* what;
        Bytes broken;
    };
    const Case cases[] = {
        {"upload short of data", [] {
             Bytes b = request(0x21, 0x70, 2);
             b.insert(b.end(), 100, 0x03);
             return b;
         }()},
        {"upload broken by a status byte", [] {
             // 100 nibbles are well short of the 288 a tone needs, so nothing may be stored.
             Bytes b = request(0x21, 0x70, 2);
             b.insert(b.end(), 100, 0x03);
             b.push_back(0x90);
             return b;
         }()},
        {"download without the go-ahead", request(0x11, 0x70, 2)},
        {"request cut off", {0xF0, 0x44, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimCz1 cz1;
        feed(cz1, c.broken);
        EXPECT_EQ(feed(cz1, request(0x11, 0x70, 2)), (Bytes{0xF0, 0x44, 0x00, 0x00, 0x70, 0x30}));
        EXPECT_EQ(cz1.memory(2), SimCz1::generated_tone(2));
        // One break counts once, also where a status byte has ended the message before the new
        // request arrives.
        EXPECT_EQ(cz1.counts().broken_messages, 1);
        EXPECT_EQ(cz1.counts().uploads, 0);
    }
}

TEST(SimCz1, TakesNoNoticeOfRealTimeBytesOrOtherMessages) {
    SimCz1 cz1;
    // A note message and a system exclusive message with another maker's number, 0x43 in place of
    // 0x44, are passed over without an answer.
    EXPECT_EQ(feed(cz1, {0x90, 0x40, 0x7F, 0xF0, 0x43, 0x00, 0xF7}), Bytes{});
    // The request has 0xFE and 0xF8 in the middle of it and still gets its header of six bytes.
    EXPECT_EQ(feed(cz1, {0xF0, 0xFE, 0x44, 0x00, 0xF8, 0x00, 0x70, 0x11, 0x00}).size(), 6u);
}

// Lists and reports tell the tones apart by name, so no two may share one. The set drops
// duplicates, and a size of 64 proves that there were none.
TEST(SimCz1, HoldsSixtyFourDistinctReadableNames) {
    SimCz1 cz1;
    std::set<std::string> names;
    for (int location = 0; location < memory_locations; ++location) {
        auto name = tone_name(cz1.memory(location));
        std::string text(name.begin(), name.end());
        for (char c : text) EXPECT_TRUE(c >= ' ' && c <= '~') << text;
        names.insert(text);
    }
    EXPECT_EQ(names.size(), 64u);
    EXPECT_EQ(names.count("WARM   BRASS  01"), 1u);
    EXPECT_EQ(names.count("THIN   LEAD   64"), 1u);
    EXPECT_EQ(SimCz1().memory(17), cz1.memory(17));  // the same tones every run
}

TEST(SimPortName, ReadsTheSettings) {
    struct Case {
        const char* name;
        int channel;
        bool paced;
        int sensing;
    };
    // Settings are separated by commas, in any order, and a bare number is the channel. In
    // "sim:sensing=3,2" the 3 therefore belongs to the sensing and the 2 is the channel; an
    // interval of 0 means that nothing is sent.
    const Case cases[] = {
        {"sim", 1, false, 0},
        {"sim:5", 5, false, 0},
        {"sim:16,paced", 16, true, 0},
        {"sim:paced,sensing", 1, true, default_sensing_interval},
        {"sim:sensing=3,2", 2, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimPortSettings settings = parse_sim_port_name(c.name);
        EXPECT_EQ(settings.channel, c.channel);
        EXPECT_EQ(settings.paced, c.paced);
        EXPECT_EQ(settings.active_sensing_every, c.sensing);
    }
    SimPortSettings all = parse_sim_port_name("sim:usb,clock,panel,protect,disabled,7");
    EXPECT_TRUE(all.usb && all.panel && all.memory_protect && !all.tone_data);
    EXPECT_EQ(all.clock_every, default_clock_interval);
    EXPECT_EQ(all.channel, 7);
    EXPECT_EQ(parse_sim_port_name("sim:clock=9").clock_every, 9);
}

// These names have the prefix of a simulated port, so they are recognised as such and then refused
// with an error. If they were not recognised, a typing mistake would be taken for the name of some
// other port.
TEST(SimPortName, RefusesWhatItCannotUnderstand) {
    for (const char* name : {"sim:", "sim:0", "sim:17", "sim:fast", "sim:5,", "sim:sensing=0", "sim:5x", "sim:clock=",
                             "sim:usbx", "sim:clockwork"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(is_sim_port_name(name));
        EXPECT_THROW(parse_sim_port_name(name), PortError);
        EXPECT_THROW(open_sim_port(name), PortError);
    }
    // The prefix needs its colon: a longer word that merely starts with "sim" is no simulated
    // port.
    EXPECT_FALSE(is_sim_port_name("simulator"));
}

// czlib_sim_cz1 takes each setting of a port name as --SETTING, and reads it
// with the same code in the same units.
TEST(SimSettings, ThePtyToolAndThePortNameReadEachSettingAlike) {
    using std::chrono::milliseconds;
    // The expected settings are compared as a whole, so a case also fails when reading one setting
    // disturbs another; fields not named keep their defaults.
    struct Case {
        const char* port_name;
        std::vector<std::string_view> arguments;
        SimPortSettings expected;
    };
    // The unit decides which field is set: "clock=3" goes to clock_every and "clock=20ms" to
    // clock_period. An offer is different, as its plain number is already a time in seconds, so
    // "offer=5" and "offer=200ms" fill the same field.
    const Case cases[] = {
        {"sim:5", {"--channel=5"}, {.channel = 5}},
        {"sim:channel=16", {"--16"}, {.channel = 16}},
        {"sim:paced", {"--paced"}, {.paced = true}},
        {"sim:usb", {"--usb"}, {.usb = true}},
        {"sim:sensing", {"--sensing"}, {.active_sensing_every = default_sensing_interval}},
        {"sim:sensing=7", {"--sensing=7"}, {.active_sensing_every = 7}},
        {"sim:sensing=300ms", {"--sensing=300ms"}, {.active_sensing_period = milliseconds(300)}},
        {"sim:clock", {"--clock"}, {.clock_every = default_clock_interval}},
        {"sim:clock=3", {"--clock=3"}, {.clock_every = 3}},
        {"sim:clock=20ms", {"--clock=20ms"}, {.clock_period = milliseconds(20)}},
        {"sim:clock=5,clock=2ms", {"--clock=5", "--clock=2ms"}, {.clock_period = milliseconds(2)}},  // the last wins
        {"sim:panel", {"--panel"}, {.panel = true}},
        {"sim:offer", {"--offer"}, {.offer_period = std::chrono::seconds(1)}},
        {"sim:offer=5", {"--offer=5"}, {.offer_period = std::chrono::seconds(5)}},
        {"sim:offer=200ms", {"--offer=200ms"}, {.offer_period = milliseconds(200)}},
        {"sim:protect", {"--protect"}, {.memory_protect = true}},
        {"sim:disabled", {"--disabled"}, {.tone_data = false}},
        {"sim:usb,paced,clock=3ms,panel,9",
         {"--usb", "--paced", "--clock=3ms", "--panel", "--channel=9"},
         {.channel = 9, .paced = true, .usb = true, .panel = true, .clock_period = milliseconds(3)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port_name);
        EXPECT_EQ(parse_sim_port_name(c.port_name), c.expected);
        EXPECT_EQ(parse_sim_arguments(c.arguments), c.expected);
    }
    // Among these are times of zero, a unit without a number, a unit other than ms, and a setting
    // without its two dashes.
    for (const char* refused : {"--sensing=0ms", "--clock=ms", "--sensing=5s", "--channel=17", "--channel=", "paced",
                                "--fast", "--offer=0", "--offer=", "--offer=2s"}) {
        SCOPED_TRACE(refused);
        std::string_view argument = refused;
        // Each argument is passed alone, as a span of one, so that it is refused for itself and
        // not because of a neighbour.
        EXPECT_THROW(parse_sim_arguments(std::span(&argument, 1)), PortError);
    }
}

// The port keeps the name exactly as it was typed, while the description spells out the settings
// that were read from it.
TEST(SimPortName, OpensAnInterfaceWithTheInstrumentBehindIt) {
    auto port = open_sim_port("sim:3,paced");
    EXPECT_EQ(port->name(), "sim:3,paced");
    EXPECT_NE(port->description().find("simulated CZ-1 on channel 3"), std::string::npos) << port->description();
    EXPECT_NE(port->description().find("paced"), std::string::npos);
}

}  // namespace
}  // namespace czlib
