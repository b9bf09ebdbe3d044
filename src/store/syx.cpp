#include "store/syx.h"

#include <variant>

#include "core/wire.h"

namespace czlib {

namespace {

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
        if (cz::is_real_time(byte)) continue;
        if (byte == cz::sysex_end) {
            message.closed = true;
            message.next = at + 1;
            return message;
        }
        if (cz::is_status(byte)) {
            message.interrupted_at = at;
            message.next = at;  // the status byte begins whatever follows
            return message;
        }
        message.data.push_back(at);
    }
    message.next = bytes.size();
    return message;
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
        if (bytes[at] != cz::sysex_start) {
            ++at;  // bytes between messages, and messages of other kinds
            continue;
        }
        Message message = take_message(bytes, at);
        at = message.next;
        std::vector<std::uint8_t> data;
        data.reserve(message.data.size());
        for (std::size_t position : message.data) data.push_back(bytes[position]);
        if (!cz::starts_like_tone_message(data)) continue;
        auto report = [&](std::string reason) { contents.reports.push_back({message.offset, std::move(reason)}); };

        if (!message.closed) {
            bool in_header = data.size() < 5 || data.size() < cz::tone_header_length(data[4]);
            report(cut_short_reason(message, in_header ? "in its header"
                                                       : "after " + std::to_string(data.size() - cz::tone_header_length(data[4])) +
                                                             " nibble bytes"));
            continue;
        }
        auto decoded = cz::decode_tone_message(data);
        if (!decoded) continue;  // a message of the family too short to carry a code
        if (auto* fault = std::get_if<cz::ToneMessageFault>(&*decoded)) {
            report(fault->at ? fault->reason + " at offset " + std::to_string(message.data[*fault->at]) : fault->reason);
            continue;
        }
        const auto& tone = std::get<cz::DecodedTone>(*decoded);
        contents.tones.push_back({tone.tone, message.offset, tone.location, tone.named});
    }
    return contents;
}

}  // namespace czlib
