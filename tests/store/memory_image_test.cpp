// The CZ-1's MIDI save image: written in czlib's order, read in any order,
// and refused, naming the offset, for every message that does not belong.

#include "store/memory_image.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/wire.h"
#include "store/patch_files.h"

namespace czlib {
namespace {

using ::testing::HasSubstr;
using Bytes = std::vector<std::uint8_t>;

std::array<Tone, memory_locations> numbered_tones() {
    std::array<Tone, memory_locations> tones{};
    // Tone i + 1 goes to location i, so a tone that lands in the wrong place is noticed.
    for (int i = 0; i < memory_locations; ++i) tones[static_cast<std::size_t>(i)] = testing::numbered_tone(i + 1);
    return tones;
}

std::array<OperationMemory, memory_locations> numbered_operation_memories() {
    std::array<OperationMemory, memory_locations> memories{};
    // Each memory is filled with its own location number, for the same reason.
    for (int i = 0; i < memory_locations; ++i) memories[static_cast<std::size_t>(i)].fill(static_cast<std::uint8_t>(i));
    return memories;
}

Bytes operation_message(std::uint8_t location, const OperationMemory& memory) {
    // The message is 48 bytes: 7 of header, 40 nibble bytes and the closing F7. The offsets
    // patched in the refusal test rest on this layout.
    Bytes message = cz::message_header(0, cz::take_request_operation, location);
    cz::append_nibbles(message, memory);
    message.push_back(cz::sysex_end);
    return message;
}

TEST(MemoryImage, ReadsBackWhatItWritesWhateverTheOrder) {
    const Bytes image = write_memory_image(numbered_tones(), numbered_operation_memories(), 3);
    ASSERT_EQ(image.size(), memory_image_size);
    // 64 tone messages of 296 bytes and 64 operation memories of 48 make 18944 + 3072 = 22016.
    EXPECT_EQ(memory_image_size, 22016u);
    // The last argument of the write, 3, shows up in the low half of the fifth byte, 0x73.
    EXPECT_EQ(Bytes(image.begin(), image.begin() + 7), (Bytes{0xF0, 0x44, 0x00, 0x00, 0x73, 0x21, 0x00}));

    // Operation memories first, then the tones, a clock byte inside a message.
    Bytes shuffled(image.begin() + 64 * 296, image.end());
    // The tones fill the first 64 * 296 bytes, so cutting there moves whole messages and splits
    // none.
    shuffled.insert(shuffled.end(), image.begin(), image.begin() + 64 * 296);
    // MIDI lets real-time bytes such as 0xF8 appear inside a system exclusive message, so the
    // reader has to skip it and not count it as data.
    shuffled.insert(shuffled.begin() + 20, 0xF8);
    const MemoryImage read = read_memory_image(shuffled, "x.syx");
    for (int i = 0; i < memory_locations; ++i) {
        EXPECT_EQ(read.tones[static_cast<std::size_t>(i)], testing::numbered_tone(i + 1));
        EXPECT_EQ(read.operation_memories[static_cast<std::size_t>(i)], numbered_operation_memories()[static_cast<std::size_t>(i)]);
    }
}

TEST(MemoryImage, APartOfAnImageReadsAsThatPart) {
    Bytes part = operation_message(9, OperationMemory{});
    cz::append_tone_message(part, testing::numbered_tone(5), 0, 63);
    const MemoryImage read = read_memory_image(part, "part.syx");
    EXPECT_EQ(read.tones[63], testing::numbered_tone(5));
    EXPECT_FALSE(read.tones[0]);
    // An operation memory of zeros that was in the file is present, while location 8, which was
    // not, stays empty. A caller can tell the two apart.
    EXPECT_EQ(read.operation_memories[9], OperationMemory{});
    EXPECT_FALSE(read.operation_memories[8]);
}

TEST(MemoryImage, RefusesWhatIsNoPartOfAnImage) {
    Bytes tone;
    cz::append_tone_message(tone, testing::numbered_tone(1), 0, 0);
    // The second copy starts at byte 296, the offset the refusal must name.
    Bytes twice = tone;
    twice.insert(twice.end(), tone.begin(), tone.end());
    Bytes high_nibble = operation_message(0, OperationMemory{});
    // Nibble bytes fill positions 7 to 46. A bad one is reported by the start of its message,
    // hence offset 0 and not 10.
    high_nibble[10] = 0x10;
    Bytes last_high_nibble = operation_message(0, OperationMemory{});
    // Position 46 is the last nibble before F7, which catches a check that stops one short. 0x7F
    // is still a data byte, so it does not end the message.
    last_high_nibble[46] = 0x7F;
    Bytes tone_high_nibble = tone;
    tone_high_nibble[7] = 0x40;
    Bytes short_operation = operation_message(0, OperationMemory{});
    // Two bytes go, so the count stays even at 38 and the length alone is wrong.
    short_operation.erase(short_operation.begin() + 8, short_operation.begin() + 10);
    Bytes cz101 = cz::message_header(0, cz::take_request_101, 0);
    // Any 128 bytes will do as the payload, because the message is refused for its kind.
    cz::append_nibbles(cz101, std::span<const std::uint8_t>(tone.data(), 128));
    cz101.push_back(cz::sysex_end);
    Bytes edit_buffer;
    // The message is well formed; only its location is wrong, as the edit buffer is no stored
    // memory.
    cz::append_tone_message(edit_buffer, testing::numbered_tone(1), 0, cz::edit_buffer);
    // Only the closing F7 is missing.
    Bytes cut(tone.begin(), tone.end() - 1);
    Bytes stray = tone;
    stray.push_back(0x00);
    struct Case {
        const char* what;
        Bytes bytes;
        const char* says;
    };
    const Case cases[] = {
        {"a tone twice", twice, "offset 296: tone memory A1 a second time"},
        {"a nibble above 0x0F", high_nibble, "offset 0: nibble byte 0x10 above 0x0F"},
        {"its last nibble above 0x0F", last_high_nibble, "offset 0: nibble byte 0x7F above 0x0F"},
        {"a tone's nibble above 0x0F", tone_high_nibble, "offset 0: nibble byte 0x40 above 0x0F"},
        {"an operation memory too short", short_operation, "offset 0: operation-memory message of 38 nibble bytes, not 40"},
        {"a CZ-101 tone", cz101, "offset 0: a message that is no tone or operation memory"},
        {"the edit buffer", edit_buffer, "offset 0: a message for no memory of the CZ-1"},
        {"cut short", cut, "offset 0: message cut short by the end of the file"},
        {"a stray byte", stray, "offset 296: a byte outside every message"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            (void)read_memory_image(c.bytes, "some.syx");
            ADD_FAILURE() << "read";
        } catch (const Error& refused) {
            // The refusal must carry the file's name, the offset and the reason in one message, so
            // that a user can find the fault.
            EXPECT_THAT(refused.what(), HasSubstr(std::string("some.syx: ") + c.says + "; not a CZ-1 memory image"));
        }
    }
}

// The 128 bytes of tone `number`, as a model without names holds it.
cz::Cz101Tone unnamed_tone(int number) {
    cz::Cz101Tone tone{};
    const Tone named = testing::numbered_tone(number);
    // Only the first 128 bytes are copied; the rest of the longer named tone is left out.
    std::copy_n(named.begin(), tone.size(), tone.begin());
    return tone;
}

// An image of tones at `locations`, in that order.
Bytes unnamed_image_at(std::initializer_list<int> locations) {
    Bytes image;
    // Each message takes 7 + 256 + 1 = 264 bytes, from which the offsets in the tests below
    // follow.
    for (int location : locations) cz::append_cz101_message(image, unnamed_tone(location), 0, static_cast<std::uint8_t>(location));
    return image;
}

TEST(UnnamedImage, ReadsBackWhatItWritesWhateverTheOrder) {
    UnnamedImage written;
    for (std::uint8_t location = 0x20; location < 0x30; ++location) written.tones[location] = unnamed_tone(location);
    const Bytes image = write_unnamed_image(written, 2);
    // Locations 0x20 to 0x2F are 16 tones, 16 * 264 = 4224 bytes.
    ASSERT_EQ(image.size(), 16u * 264);
    EXPECT_EQ(Bytes(image.begin(), image.begin() + 7), (Bytes{0xF0, 0x44, 0x00, 0x00, 0x72, 0x20, 0x20}));
    // The last message must be for 0x2F, which shows that the tones are written in order of
    // location.
    EXPECT_EQ(Bytes(image.end() - 264, image.end() - 257), (Bytes{0xF0, 0x44, 0x00, 0x00, 0x72, 0x20, 0x2F}));

    // The last message moves to the front, so the reader has to go by the location in each message
    // and not by its position.
    Bytes shuffled(image.end() - 264, image.end());
    shuffled.insert(shuffled.end(), image.begin(), image.end() - 264);
    // 0xFE is a real-time byte too, placed this time inside the header.
    shuffled.insert(shuffled.begin() + 3, 0xFE);
    EXPECT_EQ(read_unnamed_image(shuffled, "x.syx").tones, written.tones);
    // read_instrument_image works out the form from the bytes; std::get throws if it picked the
    // other one.
    EXPECT_EQ(std::get<UnnamedImage>(read_instrument_image(shuffled, "x.syx")).tones, written.tones);
}

TEST(UnnamedImage, RefusesWhatIsNoPartOfIt) {
    // The repeated 0x20 is the third message, at 2 * 264 = 528.
    Bytes twice = unnamed_image_at({0x20, 0x21, 0x20});
    Bytes named;
    cz::append_tone_message(named, testing::numbered_tone(1), 0, 0x21);
    // The unnamed tone comes first, so the CZ-1 tone is the one refused, at offset 264.
    Bytes with_a_named = unnamed_image_at({0x20});
    with_a_named.insert(with_a_named.end(), named.begin(), named.end());
    Bytes short_tone = unnamed_image_at({0x20});
    // Removing two of the 256 nibble bytes leaves 254, which matches neither tone length.
    short_tone.erase(short_tone.begin() + 8, short_tone.begin() + 10);
    struct Case {
        const char* what;
        Bytes bytes;
        const char* says;
    };
    const Case cases[] = {
        {"a location twice", twice, "offset 528: location 0x20 a second time"},
        {"a CZ-1 tone among them", with_a_named, "offset 264: a message that is no tone of code 0x20"},
        {"a tone too short", short_tone, "offset 0: tone message of 254 nibble bytes fits no form (288 or 256)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            (void)read_instrument_image(c.bytes, "some.syx");
            ADD_FAILURE() << "read";
        } catch (const Error& refused) {
            EXPECT_THAT(refused.what(), HasSubstr(std::string("some.syx: ") + c.says));
            // This ending shows that the file was judged as the unnamed form and not as a CZ-1
            // image.
            EXPECT_THAT(refused.what(), HasSubstr("; not a memory image in the CZ-101 form"));
        }
    }
}

// What an image says of the model it was made from: the CZ-1's by its form,
// the others' by their locations, all of one model's memories.
TEST(InstrumentImage, TellsTheModelsItWasMadeFrom) {
    using cz::Model;
    auto image_of = [](const cz::ModelInfo& model) {
        Bytes image;
        // The same tone goes to every location, since only the locations tell these models apart.
        for (std::uint8_t location : cz::memory_locations_of(model)) cz::append_cz101_message(image, unnamed_tone(1), 0, location);
        return image;
    };
    struct Case {
        const char* what;
        Bytes bytes;
        std::vector<Model> made_from;
    };
    // Models that share a set of locations are all named, such as the CZ-101 and CZ-1000 for 0x20
    // to 0x2F. An unnamed image must fill the set exactly: 15 of the 16 name no model. A CZ-1
    // image is known by its form, so a single operation memory is enough.
    const Case cases[] = {
        {"a CZ-1 image", write_memory_image(numbered_tones(), numbered_operation_memories(), 0), {Model::cz1}},
        {"a part of a CZ-1 image", operation_message(3, OperationMemory{}), {Model::cz1}},
        {"16 at 0x20-0x2F", image_of(cz::model_info(Model::cz101)), {Model::cz101, Model::cz1000}},
        {"32 at 0x20-0x3F", image_of(cz::model_info(Model::cz5000)), {Model::cz3000, Model::cz5000}},
        {"4 at 0x60-0x63", image_of(cz::model_info(Model::cz230s)), {Model::cz230s}},
        {"15 of the CZ-101's", unnamed_image_at({0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(models_made_from(read_instrument_image(c.bytes, "x.syx")), c.made_from);
    }
}

}  // namespace
}  // namespace czlib
