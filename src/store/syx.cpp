#include "store/syx.h"

#include <variant>

#include "core/wire.h"
#include "store/smf.h"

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

using Place = std::function<std::size_t(std::size_t)>;

std::string cut_short_reason(const Message& message, const std::string& where_cut, const Place& file_offset) {
    std::string cause = message.interrupted_at
                            ? "a new message begins at offset " + std::to_string(file_offset(*message.interrupted_at))
                            : std::string("the file ends");
    return "tone message cut short " + where_cut + ": " + cause;
}

// The kind of a message that holds no tone; nothing for one that begins as a tone message does.
std::optional<Skipped> skipped_kind(std::span<const std::uint8_t> data) {
    if (!cz::is_family_message(data)) return cz::starts_like_tone_message(data) ? std::nullopt : std::optional(Skipped::other);
    const std::uint8_t code = data[4];
    const std::size_t nibbles = data.size() - cz::tone_header_length(code);
    if ((code == cz::operation_upload || code == cz::ready) && nibbles == cz::operation_nibbles) return Skipped::operation_memory;
    if (cz::starts_like_tone_message(data)) return std::nullopt;
    if (code == cz::send_request_101 || code == cz::send_request || code == cz::operation_request) return Skipped::request;
    if (code == cz::mode_message) return Skipped::mode;
    return Skipped::other_cz;
}

}  // namespace

std::optional<std::vector<Tone>> memory_image(const std::vector<SyxTone>& tones) {
    if (tones.size() != static_cast<std::size_t>(memory_locations)) return std::nullopt;
    std::vector<Tone> image(tones.size());
    std::vector<bool> filled(tones.size(), false);
    for (const SyxTone& tone : tones) {
        if (!tone.location || *tone.location >= memory_locations || filled[*tone.location]) return std::nullopt;
        filled[*tone.location] = true;
        image[*tone.location] = tone.tone;
    }
    return image;
}

SyxContents read_tone_file(std::span<const std::uint8_t> file) {
    if (!is_standard_midi_file(file)) return read_syx(file);
    SmfStream stream = read_smf(file);
    SyxContents contents = read_syx(stream.bytes, [&stream](std::size_t at) { return stream.file_offset(at); });
    std::vector<SyxReport> reports;
    for (const SmfReport& report : stream.reports) reports.push_back({report.offset, report.reason});
    contents.reports.insert(contents.reports.begin(), reports.begin(), reports.end());
    if (contents.reports.size() > syx_reports_kept) {
        contents.reports_left_out += contents.reports.size() - syx_reports_kept;
        contents.reports.resize(syx_reports_kept);
    }
    return contents;
}

SyxContents read_syx(std::span<const std::uint8_t> bytes, const Place& file_offset) {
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
        const std::size_t offset = file_offset(message.offset);
        if (auto kind = skipped_kind(data)) {
            ++contents.skipped[static_cast<std::size_t>(*kind)];
            continue;
        }
        auto report = [&](std::string reason) {
            if (contents.reports.size() < syx_reports_kept)
                contents.reports.push_back({offset, std::move(reason)});
            else
                ++contents.reports_left_out;
        };

        if (!message.closed) {
            bool in_header = data.size() < 5 || data.size() < cz::tone_header_length(data[4]);
            report(cut_short_reason(message, in_header ? "in its header"
                                                       : "after " + std::to_string(data.size() - cz::tone_header_length(data[4])) +
                                                             " nibble bytes",
                                    file_offset));
            continue;
        }
        auto decoded = cz::decode_tone_message(data);
        if (!decoded) continue;  // a message of the family too short to carry a code
        if (auto* fault = std::get_if<cz::ToneMessageFault>(&*decoded)) {
            report(fault->at ? fault->reason + " at offset " + std::to_string(file_offset(message.data[*fault->at])) : fault->reason);
            continue;
        }
        const auto& tone = std::get<cz::DecodedTone>(*decoded);
        contents.tones.push_back({tone.tone, offset, tone.location, tone.named});
    }
    return contents;
}

}  // namespace czlib
