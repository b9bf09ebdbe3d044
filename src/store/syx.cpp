#include "store/syx.h"

#include <algorithm>
#include <variant>

#include "core/message_reader.h"
#include "core/wire.h"
#include "store/smf.h"

namespace czlib {

namespace {

// The kind of a message that holds no tone; nothing for one that begins as a tone message does.
// `length` counts its bytes after F0, of which `data` holds the first.
std::optional<Skipped> skipped_kind(std::span<const std::uint8_t> data, std::size_t length) {
    if (!cz::is_family_message(data)) return cz::starts_like_tone_message(data) ? std::nullopt : std::optional(Skipped::other);
    const std::uint8_t code = data[4];
    const std::size_t nibbles = length - std::min(length, cz::header_length(code));
    if ((code == cz::take_request_operation || code == cz::ready) && nibbles == cz::operation_message.nibbles()) return Skipped::operation_memory;
    if (cz::starts_like_tone_message(data)) return std::nullopt;
    if (code == cz::send_request_101 || code == cz::send_request || code == cz::send_request_operation) return Skipped::request;
    if (code == cz::mode_message) return Skipped::mode;
    return Skipped::other_cz;
}

// Reads the tone messages of a byte stream fed a byte at a time, each with
// the file offset it stands at. Of the offsets it keeps only those of the
// message under way: where its F0 stands and where each run of its kept
// bytes begins (a real-time byte or another part of a MIDI file between
// them starts the next run), so that what it holds is bounded by the
// longest message it keeps, and a byte costs no more than a look.
class ToneMessageScanner {
public:
    void push(std::uint8_t byte, std::size_t offset) {
        take(reader_.push(byte), offset);
        if (byte == cz::sysex_start) {
            // Whether it opens a message or cuts one, an F0 begins the next.
            start_ = offset;
            runs_.clear();
            kept_ = 0;
        } else {
            kept_from(offset);
        }
    }

    // The bytes of `run`, the first of them at `offset`: the data bytes of a
    // message under way are taken in one go, every other byte as push takes it.
    void push_run(std::span<const std::uint8_t> run, std::size_t offset) {
        for (std::size_t at = 0; at < run.size();) {
            if (const std::size_t taken = reader_.push_data(run.subspan(at))) {
                kept_from(offset + at);
                at += taken;
            } else {
                push(run[at], offset + at);
                ++at;
            }
        }
    }

    SyxContents finish() {
        take(reader_.finish(), 0);  // a message cut by the end of the input names no offset of the cut
        return std::move(contents_);
    }

private:
    void report(std::size_t offset, std::string reason) {
        if (contents_.reports.size() < syx_reports_kept)
            contents_.reports.push_back({offset, std::move(reason)});
        else
            ++contents_.reports_left_out;
    }

    std::string cut_short_reason(const std::string& where_cut, std::size_t cut_offset) const {
        std::string cause = reader_.cut_cause() != MessageReader::Cut::end_of_input
                                ? "a new message begins at offset " + std::to_string(cut_offset)
                                : std::string("the file ends");
        return "tone message cut short " + where_cut + ": " + cause;
    }

    // What the reader's event brought; `offset` is where the byte that brought it stands.
    void take(MessageReader::Event event, std::size_t offset) {
        if (event != MessageReader::Event::message && event != MessageReader::Event::cut) return;
        std::span<const std::uint8_t> data = reader_.data();
        if (auto kind = skipped_kind(data, reader_.length())) {
            ++contents_.skipped[static_cast<std::size_t>(*kind)];
            return;
        }
        if (event == MessageReader::Event::cut) {
            const std::size_t header = data.size() < 5 ? 5 : cz::header_length(data[4]);
            const bool in_header = reader_.length() < header;
            report(start_, cut_short_reason(in_header ? "in its header"
                                                      : "after " + std::to_string(reader_.length() - header) + " nibble bytes",
                                            offset));
            return;
        }
        if (!reader_.kept_whole()) {
            // Longer than any tone message: only its length is known, and that fits no form.
            report(start_, cz::nibble_count_fault(reader_.length() - cz::header_length(data[4])).reason);
            return;
        }
        auto decoded = cz::decode_tone_message(data);
        if (!decoded) return;  // a message of the family too short to carry a code
        if (auto* fault = std::get_if<cz::ToneMessageFault>(&*decoded)) {
            report(start_, fault->at ? fault->reason + " at offset " + std::to_string(offset_of(*fault->at)) : fault->reason);
            return;
        }
        const auto& tone = std::get<cz::DecodedTone>(*decoded);
        contents_.tones.push_back({tone.tone, start_, tone.location, tone.named});
    }

    // Notes where the bytes the reader kept since the last look stand, the
    // first of them at `offset`.
    void kept_from(std::size_t offset) {
        const std::size_t kept = reader_.in_message() ? reader_.data().size() : kept_;
        if (kept <= kept_) return;
        if (runs_.empty() || offset != next_offset_) runs_.push_back({kept_, offset});
        next_offset_ = offset + (kept - kept_);
        kept_ = kept;
    }

    // Where kept byte `index` of the message stands in the file.
    std::size_t offset_of(std::size_t index) const {
        auto run = std::upper_bound(runs_.begin(), runs_.end(), index, [](std::size_t i, const Run& r) { return i < r.first; });
        --run;
        return run->offset + (index - run->first);
    }

    struct Run {
        std::size_t first;   // the index of its first kept byte
        std::size_t offset;  // where that byte stands
    };

    // Bytes between messages, and messages of other kinds, are passed over.
    MessageReader reader_{cz::longest_message_data};
    SyxContents contents_;
    std::size_t start_ = 0;   // where the F0 of the message under way stands
    std::vector<Run> runs_;   // where its kept bytes stand, run by run
    std::size_t kept_ = 0;    // how many of its bytes the reader keeps
    std::size_t next_offset_ = 0;  // where the byte after the last kept one stands
};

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

SyxContents read_syx(std::span<const std::uint8_t> bytes) {
    ToneMessageScanner scanner;
    scanner.push_run(bytes, 0);
    return scanner.finish();
}

SyxContents read_tone_file(std::span<const std::uint8_t> file) {
    if (!is_standard_midi_file(file)) return read_syx(file);
    ToneMessageScanner scanner;
    SmfReports structure = read_smf(file, syx_reports_kept, [&scanner](std::span<const std::uint8_t> run, std::size_t file_offset) {
        scanner.push_run(run, file_offset);
    });
    SyxContents contents = scanner.finish();
    std::vector<SyxReport> reports;
    for (const SmfReport& report : structure.reports) reports.push_back({report.offset, report.reason});
    contents.reports.insert(contents.reports.begin(), reports.begin(), reports.end());
    contents.reports_left_out += structure.reports_left_out;
    if (contents.reports.size() > syx_reports_kept) {
        contents.reports_left_out += contents.reports.size() - syx_reports_kept;
        contents.reports.resize(syx_reports_kept);
    }
    return contents;
}

}  // namespace czlib
