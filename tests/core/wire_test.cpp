/*
 * Checks the decoding of data messages layer by layer: nibble pairs into bytes, then the table of
 * message lengths, then whole messages. The table test holds cz::message_shapes against figures
 * written out here, and the later tests walk that table, so they rest on it. Their input comes
 * from message_data, which runs the library's own encoder. A message decoder answers in one of
 * three ways, which the tests keep apart: an empty optional, a fault with its reason, or the
 * decoded content.
 */
#include "core/wire.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace czlib {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(DecodeNibbles, ReadsEachByteLowNibbleFirstAndRefusesANibbleAboveFifteen) {
    struct Case {
        Bytes nibbles;
        std::optional<std::size_t> refused;  // the first nibble above 0x0F
        Bytes bytes;
    };
    // Low nibble first makes 0x01, 0x04 into 0x41. The fourth row has two bad bytes, at 2 and at
    // 4, and the first is reported. The last has two good pairs before the bad byte, which catches
    // a decoder that writes as it goes.
    const Case cases[] = {
        {{0x01, 0x04, 0x00, 0x05, 0x0F, 0x0F, 0x00, 0x00}, std::nullopt, {0x41, 0x50, 0xFF, 0x00}},
        {{0x10, 0x00}, 0, {}},
        {{0x00, 0x10}, 1, {}},
        {{0x0F, 0x0F, 0x7F, 0x01, 0x40, 0x00}, 2, {}},
        {{0x01, 0x01, 0x00, 0x00, 0x00, 0xFF}, 5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.nibbles));
        // No expected result contains 0xAA, so a byte that still holds it was not written.
        Bytes bytes(c.nibbles.size() / 2, 0xAA);
        EXPECT_EQ(cz::decode_nibbles(c.nibbles, bytes), c.refused);
        EXPECT_EQ(bytes, c.refused ? Bytes(c.nibbles.size() / 2, 0xAA) : c.bytes) << "left as they were when refused";
    }
}

// Each code's forms: its header, its nibbles, the whole message, F0 to F7.
TEST(MessageShapes, EveryCodeAndFormHasItsLengths) {
    struct Case {
        std::uint8_t code;
        cz::Payload payload;
        // The total is header and nibbles plus two for F0 and F7: 6 + 288 + 2 = 296, or 295 for
        // 0x30, whose header is a byte shorter.
        std::size_t header, nibbles, total;
    };
    const Case cases[] = {
        {0x21, cz::Payload::named_tone, 6, 288, 296},       {0x21, cz::Payload::unnamed_tone, 6, 256, 264},
        {0x20, cz::Payload::unnamed_tone, 6, 256, 264},     {0x20, cz::Payload::named_tone, 6, 288, 296},
        {0x22, cz::Payload::operation_memory, 6, 40, 48},   {0x30, cz::Payload::named_tone, 5, 288, 295},
        {0x30, cz::Payload::unnamed_tone, 5, 256, 263},     {0x30, cz::Payload::operation_memory, 5, 40, 47},
    };
    // Rows are compared by index, so their order counts too, and a different length must stop the
    // test before the loop reads past the shorter array.
    ASSERT_EQ(std::size(cz::message_shapes), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const cz::MessageShape& shape = cz::message_shapes[i];
        SCOPED_TRACE(cz::hex_byte(c.code) + " with " + std::to_string(c.nibbles));
        EXPECT_EQ(shape.code, c.code);
        EXPECT_EQ(shape.payload, c.payload);
        EXPECT_EQ(shape.header(), c.header);
        EXPECT_EQ(shape.nibbles(), c.nibbles);
        EXPECT_EQ(shape.total(), c.total);
    }
    EXPECT_EQ(cz::longest_message_data, 294u);
}

// The bytes after F0 up to F7 of a message of `code` carrying `bytes`.
Bytes message_data(std::uint8_t code, const Bytes& bytes, std::uint8_t location = 0x05) {
    Bytes message;
    cz::append_data_message(message, 3, code, location, bytes);
    // Index 6 counts from F0 and is the byte right after the code. Without it the header has the 5
    // bytes that the table gives for 0x30.
    if (code == cz::ready) message.erase(message.begin() + 6);  // no pp in an answer
    return Bytes(message.begin() + 1, message.end() - 1);
}

TEST(DecodeDataMessage, ReadsEveryFormAndRefusesWhatFitsNone) {
    for (const cz::MessageShape& shape : cz::message_shapes) {
        SCOPED_TRACE(cz::hex_byte(shape.code) + " with " + std::to_string(shape.nibbles()));
        Bytes bytes(shape.nibbles() / 2);
        // As 37 is odd, no value repeats within 256 bytes, so a lost or moved byte shows. The cast
        // wraps: i = 7 gives 270, stored as 14.
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
        const Bytes data = message_data(shape.code, bytes);
        ASSERT_EQ(data.size() + 2, shape.total());

        auto read = cz::decode_data_message(data);
        ASSERT_TRUE(read && std::holds_alternative<cz::DecodedMessage>(*read));
        const cz::DecodedMessage& message = std::get<cz::DecodedMessage>(*read);
        EXPECT_EQ(message.shape.payload, shape.payload);
        EXPECT_EQ(message.bytes, bytes);
        EXPECT_EQ(message.location, shape.code == cz::ready ? std::nullopt : std::optional<std::uint8_t>(0x05));

        // A nibble byte above 0x0F anywhere, first or last.
        for (std::size_t at : {shape.header(), data.size() - 1}) {
            for (std::uint8_t nibble : {std::uint8_t{0x10}, std::uint8_t{0x7F}}) {
                Bytes broken = data;
                broken[at] = nibble;
                auto refused = cz::decode_data_message(broken);
                ASSERT_TRUE(refused && std::holds_alternative<cz::ToneMessageFault>(*refused));
                const cz::ToneMessageFault& fault = std::get<cz::ToneMessageFault>(*refused);
                EXPECT_EQ(fault.reason, "nibble byte " + cz::hex_byte(nibble) + " above 0x0F");
                // The position counts from the byte after F0, header included: 6 and 293 in the
                // 296-byte form, not 0 and 287.
                EXPECT_EQ(fault.at, at);
            }
        }

        // One pair too few fits no form of the code.
        Bytes short_one(data.begin(), data.end() - 2);
        // The count stays even, and 286, 254 or 38 is no length in the table, so the length alone
        // is the reason to refuse.
        auto refused = cz::decode_data_message(short_one);
        ASSERT_TRUE(refused && std::holds_alternative<cz::ToneMessageFault>(*refused));
        const std::string count = std::to_string(shape.nibbles() - 2);
        EXPECT_EQ(std::get<cz::ToneMessageFault>(*refused).reason,
                  shape.code == cz::take_request_operation ? "operation-memory message of " + count + " nibble bytes, not 40"
                                                           : "tone message of " + count + " nibble bytes fits no form (288 or 256)");
    }
}

// The answer is an empty optional, not a fault. The last two rows carry the data code 0x21 at a
// wrong length and still give no fault, so the bytes before the code decide first.
TEST(DecodeDataMessage, PassesOverMessagesThatCarryNoData) {
    const Bytes none[] = {
        {0x44, 0x00, 0x00, 0x70},              // too short to carry a code
        {0x44, 0x00, 0x00, 0x70, 0x11, 0x05},  // a request
        {0x44, 0x00, 0x00, 0x70, 0x4D, 0x01},  // a mode change
        {0x43, 0x00, 0x00, 0x70, 0x21, 0x05},  // another maker's
        {0x44, 0x00, 0x00, 0x60, 0x21, 0x05},  // no channel byte
    };
    for (const Bytes& data : none) EXPECT_FALSE(cz::decode_data_message(data)) << ::testing::PrintToString(data);
}

// A tone is read from the three codes that carry one, and an answer that
// carries an operation memory is no tone.
TEST(DecodeToneMessage, ReadsATonesFormsAndNoOperationMemory) {
    Bytes tone(tone_size);
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<std::uint8_t>(i * 5);
    for (const cz::MessageShape& shape : cz::message_shapes) {
        SCOPED_TRACE(cz::hex_byte(shape.code) + " with " + std::to_string(shape.nibbles()));
        const Bytes data = message_data(shape.code, Bytes(tone.begin(), tone.begin() + static_cast<long>(shape.nibbles() / 2)));
        auto read = cz::decode_tone_message(data);
        // Code 0x22 has no tone form in the table, so it is passed over. Code 0x30 may carry a
        // tone, so its 40-nibble answer is a fault instead.
        if (shape.code == cz::take_request_operation) {
            EXPECT_FALSE(read);
            continue;
        }
        ASSERT_TRUE(read);
        if (shape.payload == cz::Payload::operation_memory) {
            ASSERT_TRUE(std::holds_alternative<cz::ToneMessageFault>(*read));
            EXPECT_EQ(std::get<cz::ToneMessageFault>(*read).reason, "tone message of 40 nibble bytes fits no form (288 or 256)");
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<cz::DecodedTone>(*read));
        const cz::DecodedTone& decoded = std::get<cz::DecodedTone>(*read);
        EXPECT_EQ(decoded.named, shape.payload == cz::Payload::named_tone);
        // 256 nibbles give 128 bytes, so the expected tone stays blank from byte 128 on.
        Tone expected;
        expected.fill(' ');  // blanks where no name came
        std::copy(tone.begin(), tone.begin() + static_cast<long>(shape.nibbles() / 2), expected.begin());
        EXPECT_EQ(decoded.tone, expected);
    }
}

}  // namespace
}  // namespace czlib
