#include "store/memory_image.h"

#include <string>
#include <variant>

#include "core/errors.h"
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

// One message's operation memory: the bytes after F0 up to F7.
void take_operation_memory(std::span<const std::uint8_t> data, MemoryImage& image, const std::string& file,
                           std::size_t offset) {
    auto nibbles = data.subspan(6);
    if (nibbles.size() != cz::operation_nibbles)
        refuse(file, offset, "operation-memory message of " + std::to_string(nibbles.size()) + " nibble bytes, not 40");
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
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (cz::is_real_time(bytes[at])) {
            ++at;
            continue;
        }
        const std::size_t offset = at;
        if (bytes[at] != cz::sysex_start) refuse(file, offset, "a byte outside every message");
        std::vector<std::uint8_t> data;  // after F0, real-time bytes left out
        for (++at; at < bytes.size() && bytes[at] != cz::sysex_end; ++at) {
            if (cz::is_real_time(bytes[at])) continue;
            if (cz::is_status(bytes[at])) refuse(file, offset, "message cut short");
            data.push_back(bytes[at]);
        }
        if (at == bytes.size()) refuse(file, offset, "message cut short by the end of the file");
        ++at;  // its F7
        bool family = data.size() >= 6 && data[0] == cz::casio && data[1] == 0 && data[2] == 0 &&
                      (data[3] & 0xF0) == cz::channel_base;
        if (!family || data[5] >= memory_locations) refuse(file, offset, "a message for no memory of the CZ-1");
        if (data[4] == cz::take_request)
            take_tone(data, image, file, offset);
        else if (data[4] == cz::take_request_operation)
            take_operation_memory(data, image, file, offset);
        else
            refuse(file, offset, "a message that is no tone or operation memory");
    }
    return image;
}

}  // namespace czlib
