// The one reader of system exclusive messages, against the malformed inputs
// that files, answers and the wire bring.

#include "core/message_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace czlib {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::string hex(std::span<const std::uint8_t> bytes) {
    std::string text;
    // Room for a space, two hex digits and the terminating null.
    char one[4];
    for (std::uint8_t byte : bytes) {
        std::snprintf(one, sizeof one, text.empty() ? "%02X" : " %02X", byte);
        text += one;
    }
    return text;
}

// Every event the reader gives for `bytes` and their end, one line each.
std::string events_of(const Bytes& bytes, std::size_t kept = 1000) {
    // `kept` limits how many data bytes the reader stores; a longer message is still followed to
    // its end and counted.
    MessageReader reader(kept);
    std::string log;
    auto one = [](std::uint8_t byte) { return hex(std::span(&byte, 1)); };
    // Runs straight after each push, since the reader's accessors describe the event just given
    // and the next byte may change them.
    auto note = [&](MessageReader::Event event) {
        switch (event) {
        case MessageReader::Event::none: return;
        case MessageReader::Event::message:
            log += "message " + std::to_string(reader.start()) + "-" + std::to_string(reader.at()) + ": " + hex(reader.data());
            if (!reader.kept_whole()) log += " (of " + std::to_string(reader.length()) + ")";
            break;
        case MessageReader::Event::cut:
            // A cut at the end of input has no byte behind it, so the cause is asked first and
            // byte() is read only when a byte did the cutting.
            log += "cut " + std::to_string(reader.start()) + " at " + std::to_string(reader.at()) + " by " +
                   (reader.cut_cause() == MessageReader::Cut::end_of_input ? std::string("the end")
                                                                           : one(reader.byte())) +
                   ": " + hex(reader.data());
            break;
        case MessageReader::Event::outside:
            log += "outside " + std::to_string(reader.at()) + ": " + one(reader.byte());
            break;
        }
        log += "\n";
    };
    for (std::uint8_t byte : bytes) note(reader.push(byte));
    // Without this call a message that lacks its F7 would go unreported, as no further byte comes
    // to cut it.
    note(reader.finish());
    return log;
}

TEST(MessageReader, SplitsTheMalformedInputsAsAReceiverDoes) {
    struct Case {
        const char* what;
        Bytes bytes;
        std::string events;
    };
    // Positions count every input byte, real-time ones included, though those never enter the
    // data: in the second case F7 is byte 6 while the data is just 44 01. The 90 that cuts a
    // message is reported in the cut and not again as outside, while a cutting F0 also opens the
    // next message, so both events name position 3. At the end of input the position equals the
    // number of bytes.
    const Case cases[] = {
        {"a whole message", {0xF0, 0x44, 0x01, 0xF7}, "message 0-3: 44 01\n"},
        {"real-time bytes inside", {0xF0, 0x44, 0xF8, 0x01, 0xFE, 0xFF, 0xF7}, "message 0-6: 44 01\n"},
        {"real-time bytes between", {0xF8, 0xF0, 0x01, 0xF7, 0xFE}, "message 1-3: 01\n"},
        {"an interrupting status byte", {0xF0, 0x44, 0x01, 0x90, 0x3C, 0xF7},
         "cut 0 at 3 by 90: 44 01\noutside 4: 3C\noutside 5: F7\n"},
        {"a missing F7: the next message begins", {0xF0, 0x44, 0x01, 0xF0, 0xF8, 0x02, 0xF7},
         "cut 0 at 3 by F0: 44 01\nmessage 3-6: 02\n"},
        {"truncated input", {0xF0, 0x44, 0x01}, "cut 0 at 3 by the end: 44 01\n"},
        {"truncated after F0", {0x01, 0xF0}, "outside 0: 01\ncut 1 at 2 by the end: \n"},
        {"bytes outside every message", {0x01, 0xF7, 0x90, 0xF0, 0xF7}, "outside 0: 01\noutside 1: F7\noutside 2: 90\nmessage 3-4: \n"},
        {"a message longer than is kept", {0xF0, 0x01, 0x02, 0xF8, 0x03, 0x04, 0x05, 0xF7}, "message 0-7: 01 02 03 (of 5)\n"},
        {"real-time bytes before and inside one longer than is kept", {0x00, 0xF8, 0xF0, 0x44, 0xF8, 0xF8, 0x01, 0xFE, 0x03, 0x04, 0xF7},
         "outside 0: 00\nmessage 2-10: 44 01 03 (of 4)\n"},
        {"nothing", {}, ""},
    };
    // A limit of 3 touches just the two cases made for it: of 01 02 03 04 05 the first three stay
    // and the length reads 5, the F8 not counted.
    for (const Case& c : cases) EXPECT_EQ(events_of(c.bytes, 3), c.events) << c.what;
}

}  // namespace
}  // namespace czlib
