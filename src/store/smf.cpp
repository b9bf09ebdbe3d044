/*
 * Walks the chunks of a Standard MIDI File and hands the system exclusive bytes of its tracks to a
 * callback as views of the file, without copying them. read_smf checks the header, then steps from
 * chunk to chunk and gives each MTrk chunk to a new TrackReader, which goes through the events
 * with one cursor. Both write into the same SmfReports. A fault ends only the track it stands in,
 * because the next chunk is found from the declared length and not from where the track's reader
 * stopped.
 */
#include "store/smf.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

namespace czlib {

namespace {

constexpr std::size_t chunk_header = 8;  // four letters and a 32-bit length
constexpr std::size_t midi_header_length = 6;

// The array has five elements because a four-letter literal ends in a zero, which is not compared.
// Too few bytes left gives false, so an empty file is simply not a match.
bool has_letters(std::span<const std::uint8_t> bytes, std::size_t at, const char (&letters)[5]) {
    return at + 4 <= bytes.size() && std::equal(letters, letters + 4, bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

// Checks no bounds: callers first make sure that at + count lies within the file. The two bytes 01
// E0 give 1 * 256 + 224 = 480.
std::uint32_t big_endian(std::span<const std::uint8_t> bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

// Keeps a report while fewer than `kept` are kept, else counts it.
void report(SmfReports& reports, std::size_t kept, std::size_t offset, std::string reason) {
    if (reports.reports.size() < kept)
        reports.reports.push_back({offset, std::move(reason)});
    else
        ++reports.reports_left_out;
}

// Reads the events of one track chunk, bytes [begin, end) of the file.
class TrackReader {
public:
    TrackReader(std::span<const std::uint8_t> file, std::size_t begin, std::size_t end, int track, SmfReports& reports,
                std::size_t reports_kept, const SmfRun& pass_on)
        : file_(file), at_(begin), end_(end), track_(track), reports_(reports), reports_kept_(reports_kept), pass_on_(pass_on) {}

    void read() {
        std::uint8_t running = 0;  // the status a data byte runs on; 0: none
        // A track that stops right after a complete event, with no end-of-track event, leaves this
        // loop without a report.
        while (at_ < end_) {
            const std::size_t delta = at_;
            if (!variable_length()) return fault(delta, "a delta time runs past the end of the track");
            const std::size_t event = at_;
            if (at_ >= end_) return fault(delta, "the track ends after a delta time");
            std::uint8_t status = file_[at_];
            if (status < 0x80) {
                if (running == 0) return fault(event, "data byte 0x" + hex(status) + " with no status to run on");
                // The cursor stays on this byte, since it is already the event's first data byte.
                // Only channel statuses are ever stored in `running`, so a data byte cannot lead
                // into the meta or exclusive branches.
                status = running;
            } else {
                ++at_;
            }
            if (status == 0xFF) {
                running = 0;
                if (at_ >= end_) return fault(event, "meta event cut short by the end of the track");
                const std::uint8_t type = file_[at_++];
                auto length = counted_data(event);
                if (!length) return;
                at_ += *length;
                if (type == 0x2F) return;  // end of track: what follows is not the track's
            } else if (status == 0xF0 || status == 0xF7) {
                running = 0;
                auto length = counted_data(event);
                if (!length) return;
                // The length stands between F0 and its data in the file but is no part of the
                // stream, so the two go out as separate runs: F0 03 7E 01 F7 is passed on as F0,
                // then 7E 01 F7. An F7 status only marks the event and is not passed on.
                if (status == 0xF0) pass_on(event, 1);
                pass_on(at_, *length);
                at_ += *length;
            } else if (status >= 0xF0) {
                return fault(event, "status 0x" + hex(status) + ", which no MIDI file holds");
            } else {
                running = status;
                // The mask drops the channel and the bit that tells Cn from Dn: 0xD3 gives 0xC0
                // and takes one byte, 0xE3 gives 0xE0 and takes two.
                const std::size_t data = (status & 0xE0) == 0xC0 ? 1 : 2;  // program change, channel pressure: 1
                for (std::size_t i = 0; i < data; ++i, ++at_) {
                    if (at_ >= end_) return fault(event, "channel event cut short by the end of the track");
                    if (file_[at_] >= 0x80) return fault(at_, "status 0x" + hex(file_[at_]) + " where a data byte belongs");
                }
            }
        }
    }

private:
    static std::string hex(unsigned value) {
        const char digits[] = "0123456789ABCDEF";
        return {digits[value >> 4 & 0x0F], digits[value & 0x0F]};
    }

    // Only reports; the caller must return to stop the track. counted_data reports its own
    // failures, so read returns silently after it, while variable_length leaves the report to its
    // caller.
    void fault(std::size_t offset, const std::string& reason) {
        report(reports_, reports_kept_, offset, "track " + std::to_string(track_) + ": " + reason + "; the rest of the track is skipped");
    }

    // A variable-length quantity: at most four bytes, the last one below 0x80.
    std::optional<std::uint32_t> variable_length() {
        // Each byte adds seven bits, so four fill at most 28. The bytes 83 60 give 3 * 128 + 96 =
        // 480.
        std::uint32_t value = 0;
        for (int i = 0; i < 4 && at_ < end_; ++i) {
            const std::uint8_t byte = file_[at_++];
            value = value << 7 | (byte & 0x7F);
            if (byte < 0x80) return value;
        }
        return std::nullopt;
    }

    // The length before an event's data, checked against the rest of the track.
    std::optional<std::size_t> counted_data(std::size_t event) {
        auto length = variable_length();
        if (!length) {
            fault(event, "an event length runs past four bytes or the end of the track");
            return std::nullopt;
        }
        // The cursor never passes end_, so the subtraction cannot wrap. Once this holds, read may
        // add the length to the cursor unchecked.
        if (*length > end_ - at_) {
            fault(event, "an event of " + std::to_string(*length) + " bytes, but the track holds " + std::to_string(end_ - at_) +
                             " more");
            return std::nullopt;
        }
        return *length;
    }

    void pass_on(std::size_t from, std::size_t count) {
        if (count != 0) pass_on_(file_.subspan(from, count), from);
    }

    std::span<const std::uint8_t> file_;
    std::size_t at_;
    std::size_t end_;
    int track_;
    SmfReports& reports_;
    std::size_t reports_kept_;
    const SmfRun& pass_on_;
};

}  // namespace

bool is_standard_midi_file(std::span<const std::uint8_t> file) { return has_letters(file, 0, "MThd"); }

SmfReports read_smf(std::span<const std::uint8_t> file, std::size_t reports_kept, const SmfRun& pass_on) {
    SmfReports reports;
    // These 14 bytes cover every fixed header field read below, so the big_endian calls stay
    // within the file.
    if (file.size() < chunk_header + midi_header_length) {
        report(reports, reports_kept, 0, "MIDI file header cut short: " + std::to_string(file.size()) + " bytes");
        return reports;
    }
    const std::uint32_t header_length = big_endian(file, 4, 4);
    if (header_length < midi_header_length) {
        report(reports, reports_kept, 4, "MIDI file header of " + std::to_string(header_length) + " bytes, fewer than 6");
        return reports;
    }
    const std::uint32_t format = big_endian(file, 8, 2);
    const std::uint32_t tracks_declared = big_endian(file, 10, 2);
    if (format > 2) {
        report(reports, reports_kept, 8, "MIDI file of format " + std::to_string(format) + ", not 0, 1 or 2");
        return reports;
    }

    // Chunks of other kinds are stepped over, as the format allows.
    std::size_t at = header_length > file.size() - chunk_header ? file.size() : chunk_header + header_length;
    std::uint32_t tracks = 0;
    while (at < file.size()) {
        if (file.size() - at < chunk_header) {
            report(reports, reports_kept, at, "chunk header cut short by the end of the file");
            break;
        }
        const std::size_t declared = big_endian(file, at + 4, 4);
        const std::size_t begin = at + chunk_header;
        // Cut to what the file holds: 100 bytes declared with 40 left ends 40 past `begin`. A
        // chunk of length 0 still moves `at` on by its 8 header bytes, so the loop always comes to
        // an end.
        const std::size_t end = begin + std::min(declared, file.size() - begin);
        if (has_letters(file, at, "MTrk")) {
            ++tracks;
            if (end - begin < declared)
                report(reports, reports_kept, at, "track " + std::to_string(tracks) + " declares " + std::to_string(declared) +
                                                  " bytes, but the file holds " + std::to_string(end - begin) + " more");
            TrackReader(file, begin, end, static_cast<int>(tracks), reports, reports_kept, pass_on).read();
        }
        at = end;
    }
    // A wrong count changes nothing in what was read: the loop goes by the chunks found, and a
    // track with faults counts too.
    if (tracks != tracks_declared)
        report(reports, reports_kept, 10, "the header declares " + std::to_string(tracks_declared) + " tracks, the file holds " +
                                          std::to_string(tracks));
    return reports;
}

}  // namespace czlib
