#include "store/memory_image.h"

#include <string>
#include <variant>

#include "core/errors.h"
#include "core/message_reader.h"
#include "core/wire.h"

namespace czlib {

std::vector<std::uint8_t> write_memory_image(const std::array<Tone, memory_locations>& tones,
                                             const std::array<OperationMemory, memory_locations>& operation_memories,
                                             int channel) {
    std::vector<std::uint8_t> image;
    image.reserve(memory_image_size);
    for (int location = 0; location < memory_locations; ++location)
        cz::append_tone_message(image, tones[static_cast<std::size_t>(location)], channel, static_cast<std::uint8_t>(location));
    for (int location = 0; location < memory_locations; ++location) {
        std::vector<std::uint8_t> header =
            cz::message_header(channel, cz::take_request_operation, static_cast<std::uint8_t>(location));
        image.insert(image.end(), header.begin(), header.end());
        cz::append_nibbles(image, operation_memories[static_cast<std::size_t>(location)]);
        image.push_back(cz::sysex_end);
    }
    return image;
}

namespace {

[[noreturn]] void refuse(const std::string& file, std::size_t offset, const std::string& why) {
    throw Error(file + ": offset " + std::to_string(offset) + ": " + why + "; not a CZ-1 memory image");
}

std::string operation_length_fault(std::size_t nibbles) {
    return "operation-memory message of " + std::to_string(nibbles) + " nibble bytes, not 40";
}

// One message's operation memory: the bytes after F0 up to F7.
void take_operation_memory(std::span<const std::uint8_t> data, MemoryImage& image, const std::string& file,
                           std::size_t offset) {
    auto nibbles = data.subspan(6);
    if (nibbles.size() != cz::operation_nibbles)
        refuse(file, offset, operation_length_fault(nibbles.size()));
    OperationMemory memory{};
    for (std::size_t i = 0; i < memory.size(); ++i) {
        if (nibbles[2 * i] > 0x0F || nibbles[2 * i + 1] > 0x0F) refuse(file, offset, "nibble byte above 0x0F");
        memory[i] = cz::decode_nibble_pair(nibbles[2 * i], nibbles[2 * i + 1]);
    }
    auto& slot = image.operation_memories[data[5]];
    if (slot) refuse(file, offset, "operation memory " + std::to_string(data[5] + 1) + " a second time");
    slot = memory;
}

void take_tone(std::span<const std::uint8_t> data, MemoryImage& image, const std::string& file, std::size_t offset) {
    auto decoded = cz::decode_tone_message(data);
    if (!decoded) refuse(file, offset, "not a tone message");
    if (auto* fault = std::get_if<cz::ToneMessageFault>(&*decoded)) refuse(file, offset, fault->reason);
    const cz::DecodedTone& tone = std::get<cz::DecodedTone>(*decoded);
    if (!tone.named) refuse(file, offset, "tone without a name (not of a CZ-1)");
    auto& slot = image.tones[data[5]];
    if (slot) refuse(file, offset, "tone memory " + memory_label(data[5]) + " a second time");
    slot = tone.tone;
}

}  // namespace

MemoryImage read_memory_image(std::span<const std::uint8_t> bytes, const std::string& file) {
    MemoryImage image;
    MessageReader reader(cz::longest_message_data);
    auto take = [&](MessageReader::Event event) {
        switch (event) {
        case MessageReader::Event::none: return;
        case MessageReader::Event::outside: refuse(file, reader.at(), "a byte outside every message");
        case MessageReader::Event::cut:
            refuse(file, reader.start(),
                   reader.cut_cause() == MessageReader::Cut::end_of_input ? "message cut short by the end of the file"
                                                                          : "message cut short");
        case MessageReader::Event::message: break;
        }
        std::span<const std::uint8_t> data = reader.data();
        const std::size_t offset = reader.start();
        if (!cz::is_family_message(data) || data.size() < 6 || data[5] >= memory_locations)
            refuse(file, offset, "a message for no memory of the CZ-1");
        if (!reader.kept_whole() && (data[4] == cz::take_request || data[4] == cz::take_request_operation)) {
            // Longer than any message of the CZ-1: only its length is known.
            const std::size_t nibbles = reader.length() - 6;
            refuse(file, offset, data[4] == cz::take_request ? cz::nibble_count_fault(nibbles).reason : operation_length_fault(nibbles));
        }
        if (data[4] == cz::take_request)
            take_tone(data, image, file, offset);
        else if (data[4] == cz::take_request_operation)
            take_operation_memory(data, image, file, offset);
        else
            refuse(file, offset, "a message that is no tone or operation memory");
    };
    for (std::uint8_t byte : bytes) take(reader.push(byte));
    take(reader.finish());
    return image;
}

}  // namespace czlib
