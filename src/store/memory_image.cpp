/*
 * Builds and parses system exclusive dumps of an instrument's memories, in one form with named
 * tones plus operation memories and another with tones alone. Both parsers share read_messages,
 * which feeds bytes to a MessageReader and hands each message to a callback that decodes it into
 * its slot. Whatever does not fit ends in refuse, which throws, so a refused input yields no
 * partly filled image. read_instrument_image looks only at the first message's header to pick the
 * parser, and models_made_from works back from the parsed result to the models.
 */
#include "store/memory_image.h"

#include <algorithm>
#include <string>
#include <variant>

#include "core/errors.h"
#include "core/message_reader.h"
#include "core/wire.h"

namespace czlib {

// Two separate passes keep all tones ahead of all operation memories. The array index goes out
// unchanged as the location byte: tones[9] is sent with pp 09, which is memory B2.
std::vector<std::uint8_t> write_memory_image(const std::array<Tone, memory_locations>& tones,
                                             const std::array<OperationMemory, memory_locations>& operation_memories,
                                             int channel) {
    std::vector<std::uint8_t> image;
    image.reserve(memory_image_size);
    for (int location = 0; location < memory_locations; ++location)
        cz::append_tone_message(image, tones[static_cast<std::size_t>(location)], channel, static_cast<std::uint8_t>(location));
    for (int location = 0; location < memory_locations; ++location) {
        cz::append_data_message(image, channel, cz::take_request_operation, static_cast<std::uint8_t>(location),
                                operation_memories[static_cast<std::size_t>(location)]);
    }
    return image;
}

namespace {

constexpr char cz1_image[] = "a CZ-1 memory image";
constexpr char unnamed_image[] = "a memory image in the CZ-101 form";

// Gives, for instance, "x.syx: offset 296: not a tone message; not a CZ-1 memory image" when the
// second 296-byte message is at fault. Callers rely on it not returning, as they go on to
// dereference what they have just tested.
[[noreturn]] void refuse(const std::string& file, std::size_t offset, const std::string& why, const char* image = cz1_image) {
    throw Error(file + ": offset " + std::to_string(offset) + ": " + why + "; not " + image);
}

// Feeds every message of `bytes` to `take` (the reader holds it), refusing
// with `image` in the text whatever is no whole message.
template <class Take>
void read_messages(std::span<const std::uint8_t> bytes, const std::string& file, const char* image, Take take) {
    // The reader keeps no more than this many bytes of a message, which is why the callbacks ask
    // kept_whole() before they decode.
    MessageReader reader(cz::longest_message_data);
    auto next = [&](MessageReader::Event event) {
        switch (event) {
        case MessageReader::Event::none: return;
        // A stray byte belongs to no message, so its own position is reported; a cut message is
        // reported at the position where it began.
        case MessageReader::Event::outside: refuse(file, reader.at(), "a byte outside every message", image);
        case MessageReader::Event::cut:
            refuse(file, reader.start(),
                   reader.cut_cause() == MessageReader::Cut::end_of_input ? "message cut short by the end of the file"
                                                                          : "message cut short",
                   image);
        case MessageReader::Event::message: take(reader); return;
        }
    };
    for (std::uint8_t byte : bytes) next(reader.push(byte));
    // A message still open when the bytes run out shows only here; without this call a file that
    // ends in the middle of a message would pass.
    next(reader.finish());
}

// One message's operation memory: the bytes after F0 up to F7.
void take_operation_memory(std::span<const std::uint8_t> data, MemoryImage& image, const std::string& file,
                           std::size_t offset) {
    // The result has three outcomes: empty when this is no such message, a fault with its reason,
    // or the decoded bytes. Only after the first two are ruled out can std::get take the third.
    auto decoded = cz::decode_data_message(data);
    if (!decoded) refuse(file, offset, "not an operation-memory message");
    if (auto* fault = std::get_if<cz::ToneMessageFault>(&*decoded)) refuse(file, offset, fault->reason);
    const std::vector<std::uint8_t>& bytes = std::get<cz::DecodedMessage>(*decoded).bytes;
    OperationMemory memory{};
    std::copy(bytes.begin(), bytes.end(), memory.begin());
    // data[5] is the location byte. read_memory_image has checked that it is present and below
    // memory_locations, and any other caller would have to do the same.
    auto& slot = image.operation_memories[data[5]];
    // Slots start empty, so a filled one means a repeated location. The text counts from 1:
    // location 4 is reported as operation memory 5.
    if (slot) refuse(file, offset, "operation memory " + std::to_string(data[5] + 1) + " a second time");
    slot = memory;
}

void take_tone(std::span<const std::uint8_t> data, MemoryImage& image, const std::string& file, std::size_t offset) {
    auto decoded = cz::decode_tone_message(data);
    if (!decoded) refuse(file, offset, "not a tone message");
    if (auto* fault = std::get_if<cz::ToneMessageFault>(&*decoded)) refuse(file, offset, fault->reason);
    const cz::DecodedTone& tone = std::get<cz::DecodedTone>(*decoded);
    // The decoder also accepts tones without a name, so they have to be turned away here.
    if (!tone.named) refuse(file, offset, "tone without a name (not of a CZ-1)");
    auto& slot = image.tones[data[5]];
    if (slot) refuse(file, offset, "tone memory " + memory_label(data[5]) + " a second time");
    slot = tone.tone;
}

}  // namespace

// A slot that no message fills stays empty and is not an error, so the caller must test each
// optional before using it.
MemoryImage read_memory_image(std::span<const std::uint8_t> bytes, const std::string& file) {
    MemoryImage image;
    read_messages(bytes, file, cz1_image, [&](const MessageReader& reader) {
        std::span<const std::uint8_t> data = reader.data();
        const std::size_t offset = reader.start();
        // The size test has to stand before the look at data[5]; passing this line is what lets
        // the code below index data[4] and data[5].
        if (!cz::is_family_message(data) || data.size() < 6 || data[5] >= memory_locations)
            refuse(file, offset, "a message for no memory of the CZ-1");
        // Has to come before decoding, which would see only the part that was kept. The fault is
        // worded from the nibble count alone, the message's length less its header.
        if (!reader.kept_whole() && (data[4] == cz::take_request || data[4] == cz::take_request_operation)) {
            // Longer than any message of the CZ-1: only its length is known.
            const std::size_t nibbles = reader.length() - cz::header_length(data[4]);
            refuse(file, offset, (data[4] == cz::take_request ? cz::nibble_count_fault(nibbles) : cz::operation_count_fault(nibbles)).reason);
        }
        if (data[4] == cz::take_request)
            take_tone(data, image, file, offset);
        else if (data[4] == cz::take_request_operation)
            take_operation_memory(data, image, file, offset);
        else
            refuse(file, offset, "a message that is no tone or operation memory");
    });
    return image;
}

// The map yields its entries by ascending location, whatever order they were put in, so the order
// of messages is fixed. With 16 tones the result is 16 * 264 = 4,224 bytes.
std::vector<std::uint8_t> write_unnamed_image(const UnnamedImage& image, int channel) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(image.tones.size() * cz::cz101_message.total());
    for (const auto& [location, tone] : image.tones) cz::append_cz101_message(bytes, tone, channel, location);
    return bytes;
}

UnnamedImage read_unnamed_image(std::span<const std::uint8_t> bytes, const std::string& file) {
    UnnamedImage image;
    read_messages(bytes, file, unnamed_image, [&](const MessageReader& reader) {
        std::span<const std::uint8_t> data = reader.data();
        const std::size_t offset = reader.start();
        // Does not return, since refuse throws, so each step below can count on the tests before
        // it.
        auto refused = [&](const std::string& why) { refuse(file, offset, why, unnamed_image); };
        if (!cz::is_family_message(data) || data.size() < 6 || data[4] != cz::take_request_101)
            refused("a message that is no tone of code 0x20");
        if (!reader.kept_whole()) refused(cz::nibble_count_fault(reader.length() - cz::header_length(data[4])).reason);
        auto decoded = cz::decode_tone_message(data);
        if (!decoded) refused("not a tone message");
        if (auto* fault = std::get_if<cz::ToneMessageFault>(&*decoded)) refused(fault->reason);
        const cz::DecodedTone& tone = std::get<cz::DecodedTone>(*decoded);
        if (tone.named) refused("a tone with a name (of a CZ-1)");
        cz::Cz101Tone kept{};
        // Keeps the leading bytes that a Cz101Tone has room for and leaves out the rest of the
        // Tone.
        std::copy_n(tone.tone.begin(), kept.size(), kept.begin());
        // emplace leaves an existing entry alone and reports false in `second`, which is how a
        // repeated location is noticed.
        if (!image.tones.emplace(data[5], kept).second) refused("location " + cz::hex_byte(data[5]) + " a second time");
    });
    return image;
}

InstrumentImage read_instrument_image(std::span<const std::uint8_t> bytes, const std::string& file) {
    // The first message's code, as far as its header goes; real-time bytes do not count.
    MessageReader reader;
    bool unnamed = false;
    for (std::uint8_t byte : bytes) {
        // An event this early, such as a stray byte or a cut message, leaves `unnamed` false;
        // read_memory_image then goes through the input from its start and reports the offset.
        if (reader.push(byte) != MessageReader::Event::none) break;
        // The code is data[4], the fifth byte after F0, so the header can be judged here without
        // waiting for the end of the message.
        if (reader.in_message() && reader.length() == 5) {
            unnamed = cz::fit_header(reader.data(), cz::take_request_101) == cz::HeaderFit::whole;
            break;
        }
    }
    if (unnamed) return read_unnamed_image(bytes, file);
    return read_memory_image(bytes, file);
}

std::vector<cz::Model> models_made_from(const InstrumentImage& image) {
    std::vector<cz::Model> made_from;
    const auto* unnamed = std::get_if<UnnamedImage>(&image);
    // Filled in ascending order from the map. The comparison below is of whole vectors, so count
    // and order must agree as well as the values.
    std::vector<std::uint8_t> locations;
    if (unnamed)
        for (const auto& entry : unnamed->tones) locations.push_back(entry.first);
    for (const cz::ModelInfo& model : cz::models()) {
        // For a MemoryImage only the model's features decide; which slots are filled is not looked
        // at.
        const bool fits = unnamed ? !model.names && !model.operation_memories && cz::memory_locations_of(model) == locations
                                  : model.names && model.operation_memories;
        if (fits) made_from.push_back(model.model);
    }
    return made_from;
}

}  // namespace czlib
