/*
 * Checks how tone messages are drawn out of Standard MIDI Files. read_smf() walks the tracks and
 * hands the system exclusive bytes to a callback in runs, each with its offset in the file, and
 * returns reports of what it could not follow. read_tone_file() sits above it and yields tones, as
 * read_syx() does for a plain stream. The tests therefore compare the two routes, and hold
 * reported offsets against positions worked out by hand in the MIDI file.
 */
#include "store/smf.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "core/wire.h"
#include "store/midi_files.h"
#include "store/patch_files.h"
#include "store/syx.h"

namespace czlib {
namespace {

using Bytes = std::vector<std::uint8_t>;
using ::testing::HasSubstr;
using testing::numbered_tone;
using namespace testing::midi;

// Events after a delta time of 0.
Bytes escape_event(const Bytes& bytes) { return joined({Bytes{0x00, 0xF7}, variable_length(bytes.size()), bytes}); }
// Delta time 0, then a set-tempo meta event with three data bytes: 0x07A120 is 500000 microseconds
// per quarter note.
const Bytes tempo{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
// Channel events, the second and fourth on running status.
const Bytes notes{0x00, 0x90, 0x3C, 0x40, 0x10, 0x3E, 0x40, 0x00, 0xC0, 0x05, 0x00, 0x06, 0x00, 0xD0, 0x10};
const Bytes end_of_track{0x00, 0xFF, 0x2F, 0x00};

Bytes tone_message(int number) {
    Bytes message;
    // The number serves as both the tone's contents and its memory location, so messages made from
    // different numbers differ in both.
    cz::append_tone_message(message, numbered_tone(number), 0, static_cast<std::uint8_t>(number));
    return message;
}

// What the reader passes on, the stream put together run by run, and its reports.
struct Stream : SmfReports {
    Bytes bytes;
};

Stream stream_of(const Bytes& file, std::size_t reports_kept) {
    Stream stream;
    // Only the report part of the stream is assigned from the result. The callback has been
    // filling stream.bytes during the call, and the cast keeps the assignment away from it.
    static_cast<SmfReports&>(stream) = read_smf(file, reports_kept, [&](std::span<const std::uint8_t> run, std::size_t file_offset) {
        EXPECT_FALSE(run.empty());
        // Each run must be an unaltered stretch of the file. The length bytes after F0 are not
        // part of the message, so F0 and the data behind it cannot arrive as one run.
        EXPECT_TRUE(std::equal(run.begin(), run.end(), file.begin() + static_cast<long>(file_offset))) << "at " << file_offset;
        stream.bytes.insert(stream.bytes.end(), run.begin(), run.end());
    });
    return stream;
}

// Offsets are dropped because the same message stands at different places in a MIDI file and in a
// plain stream.
std::vector<Tone> tones_of(const SyxContents& contents) {
    std::vector<Tone> tones;
    for (const SyxTone& tone : contents.tones) tones.push_back(tone.tone);
    return tones;
}

TEST(ReadSmf, TheSystemExclusiveOfEveryTrackReadsAsASyxFile) {
    const Bytes one = tone_message(1), two = tone_message(2), three = tone_message(3);
    // The first packet carries F0 and 99 bytes, the second the rest with the closing F7. Channel
    // events stand between them in the file and must not end the message.
    Bytes split_start(one.begin(), one.begin() + 100), split_rest(one.begin() + 100, one.end());
    struct Case {
        const char* what;
        Bytes file;
        Bytes stream;
    };
    const Case cases[] = {
        {"format 0, among meta and channel events", midi_file(0, {joined({tempo, sysex_event(one), notes, sysex_event(two), end_of_track})}),
         joined({one, two})},
        {"format 1, a track each, a chunk of another kind between",
         midi_file(1, {track(joined({tempo, end_of_track})), chunk("XFIH", {1, 2, 3}, 3), track(joined({notes, sysex_event(one)})),
                       track(joined({sysex_event(two), end_of_track}))},
                   3),
         joined({one, two})},
        {"a message in packets: F0, then F7 continuations", midi_file(0, {joined({sysex_event(split_start), notes, escape_event(split_rest)})}),
         one},
        {"a whole message escaped with F7", midi_file(0, {joined({escape_event(three), end_of_track})}), three},
        {"events after the end of track are not the track's",
         midi_file(0, {joined({sysex_event(one), end_of_track, sysex_event(two)})}), one},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(is_standard_midi_file(c.file));
        Stream stream = stream_of(c.file, syx_reports_kept);
        EXPECT_TRUE(stream.reports.empty()) << stream.reports.front().reason;
        EXPECT_EQ(stream.bytes, c.stream);
        EXPECT_EQ(tones_of(read_tone_file(c.file)), tones_of(read_syx(c.stream)));
    }
}

TEST(ReadSmf, OffsetsAreTheFilesOwn) {
    Bytes broken = tone_message(2);
    broken[50] = 0x10;  // a nibble above 0x0F
    const Bytes file = midi_file(0, {joined({tempo, sysex_event(tone_message(1)), sysex_event(broken)})});
    const std::size_t first = 14 + 8 + tempo.size() + 2;  // header, track header, tempo, delta time
    // F0 and a two-byte length take 3 bytes, the remaining 295 bytes of the message follow, then
    // two bytes of delta time. With first at 31, second is 331.
    const std::size_t second = first + 3 + tone_message(1).size() - 1 + 2;

    SyxContents contents = read_tone_file(file);
    ASSERT_EQ(contents.tones.size(), 1u);
    EXPECT_EQ(contents.tones[0].offset, first);
    EXPECT_EQ(file[first], 0xF0);
    ASSERT_EQ(contents.reports.size(), 1u);
    EXPECT_EQ(contents.reports[0].offset, second);
    EXPECT_EQ(file[second], 0xF0);
    // Index 50 of the message counts its F0, after which the file has two length bytes: 331 + 3 +
    // 49 gives 383.
    EXPECT_EQ(contents.reports[0].reason, "nibble byte 0x10 above 0x0F at offset " + std::to_string(second + 3 + 50 - 1));
    EXPECT_EQ(file[second + 3 + 50 - 1], 0x10);
}

TEST(ReadSmf, AMalformedFileIsReportedWhereItFailsAndTheOtherTracksAreRead) {
    const Bytes good = track(joined({sysex_event(tone_message(5)), end_of_track}));
    // The 14-byte file header, the whole first track and the 8-byte header of the second. An event
    // there begins with a delta time of one byte, so its status is at track_two + 1, where most
    // event faults below are reported.
    const std::size_t track_two = 14 + good.size() + 8;  // the first event of a second track
    struct Case {
        const char* what;
        Bytes file;
        std::size_t offset;
        const char* says;
        std::size_t tones;
    };
    // Faults in the file header leave no tones, whereas a fault in the second track or after the
    // tracks still yields the tone of the good one. A track that is too long is reported at its
    // chunk header, 8 bytes before its events, and a wrong format or track count at its own header
    // field, offset 8 or 10.
    const Case cases[] = {
        {"header cut short", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0}, 0, "MIDI file header cut short: 9 bytes", 0},
        {"header too short", joined({Bytes{'M', 'T', 'h', 'd'}, big_endian(4, 4), Bytes(6, 0)}), 4, "header of 4 bytes, fewer than 6", 0},
        {"format 3", midi_file(3, {good}, 1), 8, "format 3, not 0, 1 or 2", 0},
        {"data byte with no status", midi_file(1, {good, track({0x00, 0x3C, 0x40})}, 2), track_two + 1,
         "track 2: data byte 0x3C with no status to run on", 1},
        {"status no file holds", midi_file(1, {good, track({0x00, 0xF1, 0x00})}, 2), track_two + 1, "track 2: status 0xF1", 1},
        {"event longer than its track", midi_file(1, {good, track({0x00, 0xF0, 0x7F, 0x44})}, 2), track_two + 1,
         "track 2: an event of 127 bytes, but the track holds 1 more", 1},
        {"length of five bytes", midi_file(1, {good, track({0x00, 0xFF, 0x01, 0x80, 0x80, 0x80, 0x80, 0x00})}, 2), track_two + 1,
         "track 2: an event length runs past four bytes", 1},
        {"channel event cut short", midi_file(1, {good, track({0x00, 0x90, 0x3C})}, 2), track_two + 1,
         "track 2: channel event cut short", 1},
        {"track longer than the file", midi_file(1, {good, chunk("MTrk", {0x00, 0xFF, 0x2F, 0x00}, 100)}, 2), track_two - 8,
         "track 2 declares 100 bytes, but the file holds 4 more", 1},
        {"tracks miscounted", midi_file(1, {good}, 2), 10, "the header declares 2 tracks, the file holds 1", 1},
        {"a chunk header cut short", joined({midi_file(0, {good}, 1), Bytes{'M', 'T'}}), 14 + good.size(),
         "chunk header cut short", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SyxContents contents = read_tone_file(c.file);
        ASSERT_EQ(contents.reports.size(), 1u);
        EXPECT_EQ(contents.reports[0].offset, c.offset);
        EXPECT_THAT(contents.reports[0].reason, HasSubstr(c.says));
        EXPECT_EQ(contents.tones.size(), c.tones);
    }
}

TEST(ReadSmf, ReportsAreCountedPastTheirLimitWhileTheFileIsRead) {
    // A tone, then a thousand tracks each broken at its first event, then a header that miscounts them.
    std::vector<Bytes> tracks{joined({sysex_event(tone_message(5)), end_of_track})};
    // A delta time followed by a data byte, with no status before it in the track. Running status
    // must not carry over from an earlier track, or these would not fail.
    for (int i = 0; i < 1000; ++i) tracks.push_back({0x00, 0x3C});
    const Bytes file = midi_file(1, [&] {
        std::vector<Bytes> chunks;
        for (const Bytes& events : tracks) chunks.push_back(track(events));
        return chunks;
    }(), 7);
    const Stream stream = stream_of(file, 20);
    ASSERT_EQ(stream.reports.size(), 20u) << "no more are kept than will be shown";
    EXPECT_THAT(stream.reports[19].reason, HasSubstr("track 21: data byte 0x3C"));
    // The 1000 broken tracks and the miscount, 7 declared against 1001 present, make 1001 reports;
    // 20 are kept and 981 only counted. Track 1 is good, so the twentieth report is about track
    // 21.
    EXPECT_EQ(stream.reports_left_out, 981u);

    const SyxContents contents = read_tone_file(file);
    EXPECT_EQ(contents.tones.size(), 1u);
    EXPECT_EQ(contents.reports.size(), syx_reports_kept);
    EXPECT_EQ(contents.reports_left_out, 1001u - syx_reports_kept);
}

TEST(ReadSmf, OnlyTheHeaderMakesAMidiFile) {
    EXPECT_FALSE(is_standard_midi_file(tone_message(1)));
    EXPECT_FALSE(is_standard_midi_file(Bytes{'M', 'T', 'h'}));
    // Without the MThd header, read_tone_file() reads the bytes as a plain stream of messages.
    EXPECT_EQ(tones_of(read_tone_file(tone_message(1))), std::vector<Tone>{numbered_tone(1)});
}

}  // namespace
}  // namespace czlib
