#include "store/syx.h"

#include <algorithm>
#include <variant>

#include "core/message_reader.h"
#include "core/wire.h"
#include "store/smf.h"

namespace czlib {

namespace {

using Place = std::function<std::size_t(std::size_t)>;

std::string cut_short_reason(const MessageReader& reader, const std::string& where_cut, const Place& file_offset) {
    std::string cause = reader.cut_cause() != MessageReader::Cut::end_of_input
                            ? "a new message begins at offset " + std::to_string(file_offset(reader.at()))
                            : std::string("the file ends");
    return "tone message cut short " + where_cut + ": " + cause;
}

// The kind of a message that holds no tone; nothing for one that begins as a tone message does.
// `length` counts its bytes after F0, of which `data` holds the first.
std::optional<Skipped> skipped_kind(std::span<const std::uint8_t> data, std::size_t length) {
    if (!cz::is_family_message(data)) return cz::starts_like_tone_message(data) ? std::nullopt : std::optional(Skipped::other);
    const std::uint8_t code = data[4];
    const std::size_t nibbles = length - std::min(length, cz::tone_header_length(code));
    if ((code == cz::take_request_operation || code == cz::ready) && nibbles == cz::operation_nibbles) return Skipped::operation_memory;
    if (cz::starts_like_tone_message(data)) return std::nullopt;
    if (code == cz::send_request_101 || code == cz::send_request || code == cz::send_request_operation) return Skipped::request;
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
    SmfStream stream = read_smf(file, syx_reports_kept);
    SyxContents contents = read_syx(stream.bytes, [&stream](std::size_t at) { return stream.file_offset(at); });
    std::vector<SyxReport> reports;
    for (const SmfReport& report : stream.reports) reports.push_back({report.offset, report.reason});
    contents.reports.insert(contents.reports.begin(), reports.begin(), reports.end());
    contents.reports_left_out += stream.reports_left_out;
    if (contents.reports.size() > syx_reports_kept) {
        contents.reports_left_out += contents.reports.size() - syx_reports_kept;
        contents.reports.resize(syx_reports_kept);
    }
    return contents;
}

SyxContents read_syx(std::span<const std::uint8_t> bytes, const Place& file_offset) {
    SyxContents contents;
    auto report = [&](std::size_t offset, std::string reason) {
        if (contents.reports.size() < syx_reports_kept)
            contents.reports.push_back({offset, std::move(reason)});
        else
            ++contents.reports_left_out;
    };
    // Bytes between messages, and messages of other kinds, are passed over.
    MessageReader reader(cz::longest_message_data);
    auto take = [&](MessageReader::Event event) {
        if (event != MessageReader::Event::message && event != MessageReader::Event::cut) return;
        std::span<const std::uint8_t> data = reader.data();
        const std::size_t offset = file_offset(reader.start());
        if (auto kind = skipped_kind(data, reader.length())) {
            ++contents.skipped[static_cast<std::size_t>(*kind)];
            return;
        }
        if (event == MessageReader::Event::cut) {
            const std::size_t header = data.size() < 5 ? 5 : cz::tone_header_length(data[4]);
            const bool in_header = reader.length() < header;
            report(offset, cut_short_reason(reader, in_header ? "in its header"
                                                              : "after " + std::to_string(reader.length() - header) +
                                                                    " nibble bytes",
                                            file_offset));
            return;
        }
        if (!reader.kept_whole()) {
            // Longer than any tone message: only its length is known, and that fits no form.
            report(offset, cz::nibble_count_fault(reader.length() - cz::tone_header_length(data[4])).reason);
            return;
        }
        auto decoded = cz::decode_tone_message(data);
        if (!decoded) return;  // a message of the family too short to carry a code
        if (auto* fault = std::get_if<cz::ToneMessageFault>(&*decoded)) {
            report(offset, fault->at ? fault->reason + " at offset " + std::to_string(file_offset(reader.position_of(*fault->at)))
                                     : fault->reason);
            return;
        }
        const auto& tone = std::get<cz::DecodedTone>(*decoded);
        contents.tones.push_back({tone.tone, offset, tone.location, tone.named});
    };
    for (std::uint8_t byte : bytes) take(reader.push(byte));
    take(reader.finish());
    return contents;
}

}  // namespace czlib
