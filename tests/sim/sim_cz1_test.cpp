#include "sim/sim_cz1.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/errors.h"
#include "sim/sim_port.h"

namespace czlib {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes feed(SimCz1& cz1, const Bytes& bytes) {
    Bytes reply;
    for (std::uint8_t byte : bytes) cz1.receive(byte, reply);
    return reply;
}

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
    EXPECT_EQ(feed(cz1, {0x70}), Bytes{});
    Bytes expected = cz::nibbles_of(cz1.memory(5));
    expected.push_back(0xF7);
    EXPECT_EQ(feed(cz1, {0x31}), expected);
    EXPECT_FALSE(cz1.idle());
    EXPECT_EQ(feed(cz1, {0xF7}), Bytes{});
    EXPECT_TRUE(cz1.idle());
    EXPECT_EQ(cz1.counts().downloads, 1);
}

TEST(SimCz1, UploadIsStoredOnlyOnTheHostsClosingByteWhichItAnswers) {
    SimCz1 cz1;
    Tone tone = tone_of(0x5A);
    EXPECT_EQ(feed(cz1, request(0x21, 0x70, 63)), (Bytes{0xF0, 0x44, 0x00, 0x00, 0x70, 0x30}));
    EXPECT_EQ(feed(cz1, cz::nibbles_of(tone)), Bytes{});
    EXPECT_EQ(cz1.memory(63), SimCz1::generated_tone(63));
    EXPECT_EQ(feed(cz1, {0xF7}), Bytes{0xF7});
    EXPECT_EQ(cz1.memory(63), tone);
    EXPECT_EQ(cz1.counts().uploads, 1);
    EXPECT_TRUE(cz1.idle());

    // The memory keeps the upload for the next download.
    feed(cz1, request(0x11, 0x70, 63));
    feed(cz1, {0x70});
    Bytes sent = feed(cz1, {0x31});
    EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 2), (Bytes{0x0A, 0x05}));
}

TEST(SimCz1, KeepsSilentOnAnotherChannel) {
    SimCz1 cz1(5);
    for (std::uint8_t code : {0x11, 0x21}) {
        for (std::uint8_t channel_byte : {0x70, 0x75, 0x7F}) {
            SCOPED_TRACE(channel_byte);
            EXPECT_EQ(feed(cz1, request(code, channel_byte, 0)), Bytes{});
            EXPECT_EQ(feed(cz1, {0x70, 0x31, 0xF7}), Bytes{});
        }
    }
    EXPECT_EQ(cz1.counts().ignored_requests, 6);
    EXPECT_EQ(feed(cz1, request(0x11, 0x74, 0)), (Bytes{0xF0, 0x44, 0x00, 0x00, 0x74, 0x30}));
}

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
        {"upload never closed", [] {
             Bytes b = request(0x21, 0x70, 2);
             Bytes data = cz::nibbles_of(tone_of(0x33));
             b.insert(b.end(), data.begin(), data.end());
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
        EXPECT_EQ(cz1.counts().broken_messages, 1);
        EXPECT_EQ(cz1.counts().uploads, 0);
    }
}

TEST(SimCz1, TakesNoNoticeOfRealTimeBytesOrOtherMessages) {
    SimCz1 cz1;
    EXPECT_EQ(feed(cz1, {0x90, 0x40, 0x7F, 0xF0, 0x43, 0x00, 0xF7}), Bytes{});
    EXPECT_EQ(feed(cz1, {0xF0, 0xFE, 0x44, 0x00, 0xF8, 0x00, 0x70, 0x11, 0x00}).size(), 6u);
}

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
}

TEST(SimPortName, RefusesWhatItCannotUnderstand) {
    for (const char* name : {"sim:", "sim:0", "sim:17", "sim:fast", "sim:5,", "sim:sensing=0", "sim:5x"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(is_sim_port_name(name));
        EXPECT_THROW(parse_sim_port_name(name), PortError);
        EXPECT_THROW(open_sim_port(name), PortError);
    }
    EXPECT_FALSE(is_sim_port_name("simulator"));
}

TEST(SimPortName, OpensAnInterfaceWithTheInstrumentBehindIt) {
    auto port = open_sim_port("sim:3,paced");
    EXPECT_EQ(port->name(), "sim:3,paced");
    EXPECT_NE(port->description().find("simulated CZ-1 on channel 3"), std::string::npos) << port->description();
    EXPECT_NE(port->description().find("paced"), std::string::npos);
}

}  // namespace
}  // namespace czlib
