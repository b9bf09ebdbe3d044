#include "store/syx.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace czlib {

namespace {

constexpr std::uint8_t start_of_exclusive = 0xF0;
constexpr std::uint8_t end_of_exclusive = 0xF7;
constexpr std::array<std::uint8_t, 3> casio_prefix{0x44, 0x00, 0x00};  // after F0, before 7n
constexpr std::uint8_t code_cz101_tone = 0x20;
constexpr std::uint8_t code_cz1_tone = 0x21;
constexpr std::uint8_t code_answer = 0x30;
constexpr std::size_t named_nibbles = 2 * tone_size;
constexpr std::size_t unnamed_nibbles = 2 * name_offset;

bool is_real_time(std::uint8_t byte) { return byte >= 0xF8; }
bool is_status(std::uint8_t byte) { return byte >= 0x80; }

std::string hex(std::size_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%zX", value);
    return text;
}

// One system exclusive message as a receiver sees it: the positions of its
// data bytes (real-time bytes left out) and how it ended.
struct Message {
    std::size_t offset = 0;
    std::vector<std::size_t> data;  // positions in the file
    bool closed = false;            // ended by F7
    std::optional<std::size_t> interrupted_at;  // another status byte ended it
    std::size_t next = 0;           // where reading goes on
};

Message take_message(std::span<const std::uint8_t> bytes, std::size_t offset) {
    Message message;
    message.offset = offset;
    std::size_t at = offset + 1;
    for (; at < bytes.size(); ++at) {
        std::uint8_t byte = bytes[at];
        if (is_real_time(byte)) continue;
        if (byte == end_of_exclusive) {
            message.closed = true;
            message.next = at + 1;
            return message;
        }
        if (is_status(byte)) {
            message.interrupted_at = at;
            message.next = at;  // the status byte begins whatever follows
            return message;
        }
        message.data.push_back(at);
    }
    message.next = bytes.size();
    return message;
}

struct ToneHeader {
    std::uint8_t code = 0;
    std::size_t length = 0;  // data bytes before the nibbles
};

// Whether the message's data begin as a tone message does, as far as they go;
// with the code present, which header it is.
bool starts_like_tone(std::span<const std::uint8_t> bytes, const Message& message, std::optional<ToneHeader>& header) {
    auto data = [&](std::size_t i) { return bytes[message.data[i]]; };
    std::size_t have = message.data.size();
    if (have == 0) return false;
    for (std::size_t i = 0; i < casio_prefix.size() && i < have; ++i)
        if (data(i) != casio_prefix[i]) return false;
    if (have > 3 && (data(3) & 0xF0) != 0x70) return false;
    if (have > 4) {
        std::uint8_t code = data(4);
        if (code != code_cz101_tone && code != code_cz1_tone && code != code_answer) return false;
        header = ToneHeader{code, code == code_answer ? std::size_t{5} : std::size_t{6}};
    }
    return true;
}

std::string cut_short_reason(const Message& message, const std::string& where_cut) {
    std::string cause = message.interrupted_at ? "a new message begins at offset " + std::to_string(*message.interrupted_at)
                                               : std::string("the file ends");
    return "tone message cut short " + where_cut + ": " + cause;
}

}  // namespace

SyxContents read_syx(std::span<const std::uint8_t> bytes) {
    SyxContents contents;
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (bytes[at] != start_of_exclusive) {
            ++at;  // bytes between messages, and messages of other kinds
            continue;
        }
        Message message = take_message(bytes, at);
        at = message.next;
        auto report = [&](std::string reason) { contents.reports.push_back({message.offset, std::move(reason)}); };

        std::optional<ToneHeader> header;
        if (!starts_like_tone(bytes, message, header)) continue;
        if (!header || message.data.size() < header->length) {
            if (!message.closed)
                report(cut_short_reason(message, "in its header"));
            else if (header)
                report("tone message without a memory location byte");
            continue;
        }
        std::size_t nibbles = message.data.size() - header->length;
        if (!message.closed) {
            report(cut_short_reason(message, "after " + std::to_string(nibbles) + " nibble bytes"));
            continue;
        }
        if (nibbles != named_nibbles && nibbles != unnamed_nibbles) {
            report("tone message of " + std::to_string(nibbles) + " nibble bytes fits no form (288 or 256)");
            continue;
        }
        auto nibble_positions = std::span(message.data).subspan(header->length);
        auto bad = std::find_if(nibble_positions.begin(), nibble_positions.end(),
                                [&](std::size_t position) { return bytes[position] > 0x0F; });
        if (bad != nibble_positions.end()) {
            report("nibble byte " + hex(bytes[*bad]) + " above 0x0F at offset " + std::to_string(*bad));
            continue;
        }

        SyxTone found;
        found.offset = message.offset;
        if (header->code != code_answer) found.location = bytes[message.data[5]];
        found.named = nibbles == named_nibbles;
        found.tone.fill(syx_missing_name_fill);
        for (std::size_t i = 0; i < nibbles / 2; ++i) {
            std::uint8_t low = bytes[nibble_positions[2 * i]];
            std::uint8_t high = bytes[nibble_positions[2 * i + 1]];
            found.tone[i] = static_cast<std::uint8_t>(low | (high << 4));
        }
        contents.tones.push_back(found);
    }
    return contents;
}

void append_syx_tone(std::vector<std::uint8_t>& file, const Tone& tone, std::int16_t channel, std::uint8_t location) {
    file.reserve(file.size() + syx_tone_message_size);
    file.push_back(start_of_exclusive);
    file.insert(file.end(), casio_prefix.begin(), casio_prefix.end());
    file.push_back(static_cast<std::uint8_t>(0x70 | (channel & 0x0F)));
    file.push_back(code_cz1_tone);
    file.push_back(static_cast<std::uint8_t>(location & 0x7F));
    for (std::uint8_t byte : tone) {
        file.push_back(byte & 0x0F);
        file.push_back(byte >> 4);
    }
    file.push_back(end_of_exclusive);
}

}  // namespace czlib
