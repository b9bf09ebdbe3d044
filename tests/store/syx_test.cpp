/*
 * Builds CZ tone messages byte by byte, feeds them to read_syx() and checks the tones, offsets,
 * reports and counts that come back, then checks the writing side with append_tone_message(). A
 * message ends up in one of three places: among the tones, in a report if it was meant as a tone
 * but is broken, or in a count of skipped messages by kind. Reading goes on after each of these.
 * Messages are put together here independently of the writer, so a mistake shared by reader and
 * writer would not go unnoticed.
 */
#include "core/wire.h"
#include "store/syx.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

namespace czlib {
namespace {

using Bytes = std::vector<std::uint8_t>;
using ::testing::HasSubstr;

// A tone whose every byte differs from its neighbours', named NAME-<seed>.
Tone sample_tone(int seed) {
    Tone tone{};
    for (std::size_t i = 0; i < name_offset; ++i) tone[i] = static_cast<std::uint8_t>(seed * 31 + i * 7);
    std::string name = "NAME-" + std::to_string(seed);
    name.resize(name_length, ' ');
    std::copy(name.begin(), name.end(), tone.begin() + name_offset);
    return tone;
}

Bytes nibbles_of(const Tone& tone, std::size_t count) {
    Bytes nibbles;
    // Each tone byte becomes two nibble bytes, low half first: 0x5A gives 0A 05. A count of 288
    // covers all 144 bytes, while 256 stops after the first 128 and so leaves the name out.
    for (std::size_t i = 0; i < count / 2; ++i) {
        nibbles.push_back(tone[i] & 0x0F);
        nibbles.push_back(tone[i] >> 4);
    }
    return nibbles;
}

// A tone message as another program may have written it.
Bytes message(std::initializer_list<std::uint8_t> header, const Bytes& body, bool closed = true) {
    // These four bytes, three of header and the closing F7 add 8 to the nibbles, which gives the
    // 296 and 264 bytes the tests below count with.
    Bytes bytes{0xF0, 0x44, 0x00, 0x00};
    bytes.insert(bytes.end(), header);
    bytes.insert(bytes.end(), body.begin(), body.end());
    if (closed) bytes.push_back(0xF7);
    return bytes;
}

Bytes cz1_message(const Tone& tone, std::uint8_t location = 0x60) { return message({0x70, 0x21, location}, nibbles_of(tone, 288)); }
Bytes cz101_message(const Tone& tone, std::uint8_t location = 0x60) { return message({0x70, 0x20, location}, nibbles_of(tone, 256)); }

Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

Tone without_name(Tone tone) {
    // A message of 256 nibbles carries no name, and the reader is expected to fill the field with
    // spaces, not zeros.
    std::fill(tone.begin() + name_offset, tone.end(), ' ');
    return tone;
}

TEST(ReadSyx, ReadsEveryFormAndSkipsOtherMessages) {
    const Tone a = sample_tone(1), b = sample_tone(2), c = sample_tone(3);
    const Bytes other_casio{0xF0, 0x44, 0x00, 0x00, 0x70, 0x4D, 0x05, 0xF7};
    const Bytes other_maker{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
    const Bytes note_on{0x90, 0x3C, 0x40};
    Bytes with_clock = cz1_message(a);
    // MIDI real-time bytes may stand anywhere, even inside a message, and must be dropped without
    // being counted as nibbles.
    with_clock.insert(with_clock.begin() + 100, {0xF8, 0xFE});

    struct Case {
        const char* what;
        Bytes file;
        std::vector<Tone> tones;
        std::vector<std::size_t> offsets;
    };
    // The number of nibbles decides the form, not the code: 288 nibbles under code 0x20 still give
    // a named tone. Offsets count all bytes of the file, so the second tone among other messages
    // is at 8 + 296 + 3 + 11 = 318.
    const Case cases[] = {
        {"empty file", {}, {}, {}},
        {"CZ-1 tone, 296 bytes", cz1_message(a), {a}, {0}},
        {"CZ-101 tone, 264 bytes, named with spaces", cz101_message(a), {without_name(a)}, {0}},
        {"captured answer with a name", message({0x73, 0x30}, nibbles_of(a, 288)), {a}, {0}},
        {"captured answer without a name", message({0x7F, 0x30}, nibbles_of(a, 256)), {without_name(a)}, {0}},
        {"bank of three", joined({cz1_message(a, 0), cz1_message(b, 1), cz1_message(c, 2)}), {a, b, c}, {0, 296, 592}},
        {"other messages between tones",
         joined({other_casio, cz1_message(a), note_on, other_maker, cz101_message(b), other_casio}),
         {a, without_name(b)},
         {8, 318}},
        {"real-time bytes inside a message", with_clock, {a}, {0}},
        {"CZ-1 tone sent with the CZ-101 code", message({0x70, 0x20, 0x60}, nibbles_of(a, 288)), {a}, {0}},
        {"a message of the family too short for a code", joined({Bytes{0xF0, 0x44, 0xFF, 0xF7}, cz1_message(a)}), {a}, {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SyxContents read = read_syx(c.file);
        EXPECT_TRUE(read.reports.empty()) << read.reports.front().reason;
        ASSERT_EQ(read.tones.size(), c.tones.size());
        for (std::size_t i = 0; i < c.tones.size(); ++i) {
            EXPECT_EQ(read.tones[i].tone, c.tones[i]) << "tone " << i;
            EXPECT_EQ(read.tones[i].offset, c.offsets[i]) << "tone " << i;
        }
    }
}

TEST(ReadSyx, TellsWhatTheMessageCarried) {
    SyxContents read = read_syx(joined({cz1_message(sample_tone(1), 0x2A), cz101_message(sample_tone(2), 3),
                                        message({0x70, 0x30}, nibbles_of(sample_tone(3), 288))}));
    ASSERT_EQ(read.tones.size(), 3u);
    EXPECT_EQ(read.tones[0].location, 0x2A);
    EXPECT_TRUE(read.tones[0].named);
    EXPECT_EQ(read.tones[1].location, 3);
    EXPECT_FALSE(read.tones[1].named);
    // Code 0x30 is an answer without a location byte, so the location must be absent and not 0,
    // which is itself a valid memory.
    EXPECT_EQ(read.tones[2].location, std::nullopt);
}

// Every nibble byte of a tone in a file is 0x00-0x0F, whatever the form of
// its message and wherever the byte stands.
TEST(ReadSyx, RefusesANibbleAboveFifteenInEveryForm) {
    const Tone a = sample_tone(4);
    const Bytes forms[] = {
        cz1_message(a, 0x05),
        cz101_message(a, 0x05),
        message({0x70, 0x20, 0x05}, nibbles_of(a, 288)),
        message({0x73, 0x30}, nibbles_of(a, 288)),
        message({0x73, 0x30}, nibbles_of(a, 256)),
    };
    for (const Bytes& form : forms) {
        // Messages with code 0x30 have no location byte, so their nibbles start at index 6, not 7.
        // The loop below spoils the first nibble and the last, which stands just before F7.
        const std::size_t header = form[5] == 0x30 ? 6 : 7;
        // All three are valid MIDI data bytes, so they do not end the message; only the check for
        // values above 0x0F can catch them.
        for (std::uint8_t nibble : {std::uint8_t{0x10}, std::uint8_t{0x40}, std::uint8_t{0x7F}}) {
            for (std::size_t at : {header, form.size() - 2}) {
                SCOPED_TRACE("code " + cz::hex_byte(form[5]) + ", " + std::to_string(form.size()) + " bytes, " +
                             cz::hex_byte(nibble) + " at " + std::to_string(at));
                Bytes broken = form;
                broken[at] = nibble;
                const SyxContents read = read_syx(broken);
                EXPECT_TRUE(read.tones.empty());
                ASSERT_EQ(read.reports.size(), 1u);
                EXPECT_EQ(read.reports[0].reason, "nibble byte " + cz::hex_byte(nibble) + " above 0x0F at offset " + std::to_string(at));
            }
        }
    }
}

// Real-time bytes inside a message move every byte after them: the offset
// named is the file's, wherever they stand before or after the fault.
TEST(ReadSyx, NamesTheFileOffsetOfABadNibblePastRealTimeBytes) {
    const Bytes form = cz1_message(sample_tone(4), 0x05);
    struct Case {
        std::size_t clock_at, bad_at;  // in the message as written, before the clock bytes go in
    };
    for (const Case& c : {Case{10, 200}, Case{10, 10}, Case{250, 100}, Case{7, 8}}) {
        SCOPED_TRACE(std::to_string(c.clock_at) + ", " + std::to_string(c.bad_at));
        Bytes broken = form;
        broken[c.bad_at] = 0x10;
        broken.insert(broken.begin() + static_cast<std::ptrdiff_t>(c.clock_at), {0xF8, 0xFE, 0xF8});
        // The three real-time bytes go in before index clock_at, so a bad nibble at that index or
        // later moves by 3: {10, 200} is reported at 203 and {10, 10} at 13, but {250, 100} stays
        // at 100.
        const std::size_t offset = c.bad_at + (c.clock_at <= c.bad_at ? 3 : 0);
        const SyxContents read = read_syx(broken);
        ASSERT_EQ(read.reports.size(), 1u);
        EXPECT_EQ(read.reports[0].reason, "nibble byte 0x10 above 0x0F at offset " + std::to_string(offset));
    }
}

TEST(ReadSyx, ReportsBrokenToneMessagesAndReadsOnAfterThem) {
    const Tone a = sample_tone(1), good = sample_tone(9);
    Bytes bad_nibble = cz1_message(a);
    bad_nibble[7 + 40] = 0x1F;
    Bytes cut_in_data = cz1_message(a);
    // Seven bytes of header and 100 nibbles, with the closing F7 cut away.
    cut_in_data.resize(7 + 100);

    struct Case {
        const char* what;
        Bytes broken;
        const char* reason;
    };
    // A cut message is told apart by where it stops: in the header, or among the nibbles with
    // their number. A closed message is judged by its length, and one without a location byte is
    // reported for that and not for having no nibbles.
    const Case cases[] = {
        {"cut short by the end of the file", cut_in_data, "cut short after 100 nibble bytes: the file ends"},
        {"cut short in its header", {0xF0, 0x44, 0x00, 0x00, 0x70}, "cut short in its header: the file ends"},
        {"a nibble byte above 0x0F", bad_nibble, "nibble byte 0x1F above 0x0F at offset 47"},
        {"a length that fits no form", message({0x70, 0x21, 0x60}, Bytes(100, 0x01)),
         "100 nibble bytes fits no form (288 or 256)"},
        {"too long for any form", message({0x70, 0x30}, Bytes(290, 0x01)), "290 nibble bytes fits no form"},
        // Counted as it streams by, never kept whole.
        {"a megabyte long", message({0x70, 0x21, 0x00}, Bytes(1 << 20, 0x01)), "1048576 nibble bytes fits no form"},
        {"no memory location", message({0x70, 0x21}, {}), "without a memory location byte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // At the end of the file, and followed by a good tone.
        SyxContents alone = read_syx(c.broken);
        EXPECT_TRUE(alone.tones.empty());
        ASSERT_EQ(alone.reports.size(), 1u);
        EXPECT_EQ(alone.reports[0].offset, 0u);
        EXPECT_THAT(alone.reports[0].reason, HasSubstr(c.reason));

        Bytes file = joined({cz1_message(good), c.broken, cz1_message(good)});
        SyxContents read = read_syx(file);
        // Only the number and offset of reports are checked here. A message without F7 is now
        // ended by the next F0 and not by the end of the file, so its reason is worded
        // differently. The broken message starts at 296, right after the first tone.
        ASSERT_EQ(read.reports.size(), 1u);
        EXPECT_EQ(read.reports[0].offset, 296u);
        ASSERT_EQ(read.tones.size(), 2u) << "the tone after a broken message is read";
        EXPECT_EQ(read.tones[1].tone, good);
        EXPECT_EQ(read.tones[1].offset, 296u + c.broken.size());
    }
}

TEST(ReadSyx, AMessageCutByTheNextOneSaysWhere) {
    Bytes cut = cz1_message(sample_tone(1));
    // The next F0 lands at offset 200. It both ends the cut message and begins a new one, so it
    // must not be swallowed while the fault is reported.
    cut.resize(200);
    SyxContents read = read_syx(joined({cut, cz1_message(sample_tone(2))}));
    ASSERT_EQ(read.reports.size(), 1u);
    EXPECT_THAT(read.reports[0].reason, HasSubstr("a new message begins at offset 200"));
    ASSERT_EQ(read.tones.size(), 1u);
    EXPECT_EQ(read.tones[0].offset, 200u);
}

TEST(ReadSyx, CountsTheMessagesWithoutAToneByKind) {
    const Bytes operation_body(40, 0x03);
    struct Case {
        const char* what;
        Bytes message;
        Skipped kind;
    };
    // Length matters as well as code: 40 nibble bytes under 0x22 make an operation memory, but 30
    // count as other_cz. Under 0x30, which also carries tones, the length alone tells the two
    // apart. None of these is a fault, so no report is expected.
    const Case cases[] = {
        {"an operation memory", message({0x70, 0x22, 0x05}, operation_body), Skipped::operation_memory},
        {"an operation memory as the instrument answers it", message({0x7F, 0x30}, operation_body), Skipped::operation_memory},
        {"a tone request", message({0x70, 0x11, 0x00}, {}), Skipped::request},
        {"an operation memory request", message({0x70, 0x12, 0x00}, {}), Skipped::request},
        {"a mode message", message({0x70, 0x4D, 0x20}, {}), Skipped::mode},
        {"an operation memory of the wrong length", message({0x70, 0x22, 0x05}, Bytes(30, 0x03)), Skipped::other_cz},
        {"another maker's message", {0xF0, 0x43, 0x10, 0x4C, 0x00, 0xF7}, Skipped::other},
        {"a Casio message of another family", {0xF0, 0x44, 0x10, 0x00, 0x70, 0xF7}, Skipped::other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The message stands on both sides of a tone, so its kind must count 2 and every other
        // kind 0, with the tone between still read.
        SyxContents read = read_syx(joined({c.message, cz1_message(sample_tone(1)), c.message}));
        EXPECT_TRUE(read.reports.empty()) << read.reports.front().reason;
        EXPECT_EQ(read.tones.size(), 1u);
        for (std::size_t kind = 0; kind < skipped_kinds; ++kind)
            EXPECT_EQ(read.skipped[kind], kind == static_cast<std::size_t>(c.kind) ? 2u : 0u) << "kind " << kind;
    }
}

TEST(ReadSyx, AWholeMemoryImageIsSixtyFourTonesForMemoriesOneToSixtyFourOnceEach) {
    auto tones_for = [](std::vector<std::optional<std::uint8_t>> locations) {
        std::vector<SyxTone> tones;
        for (std::size_t i = 0; i < locations.size(); ++i) tones.push_back({sample_tone(static_cast<int>(i)), 0, locations[i], true});
        return tones;
    };
    std::vector<std::optional<std::uint8_t>> backwards;
    // The tones arrive for memories 63 down to 0, so sample_tone(63) belongs to memory 0 and must
    // come first in the image, whatever the order of arrival.
    for (int memory = 63; memory >= 0; --memory) backwards.push_back(static_cast<std::uint8_t>(memory));
    auto image = memory_image(tones_for(backwards));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->front(), sample_tone(63)) << "in the order of the memories";
    EXPECT_EQ(image->back(), sample_tone(0));

    std::vector<std::optional<std::uint8_t>> twice = backwards, edit_buffer = backwards, answers = backwards;
    // Each variant breaks one condition: memory 0 comes twice and 63 is missing, a location of
    // 0x60 lies outside 0 to 63, a tone has no location, or there are only 63 tones.
    twice[0] = 0x00;
    edit_buffer[5] = 0x60;
    answers[9] = std::nullopt;
    for (const auto& locations : {twice, edit_buffer, answers, std::vector<std::optional<std::uint8_t>>(backwards.begin() + 1, backwards.end())})
        EXPECT_FALSE(memory_image(tones_for(locations)));
}

TEST(WriteSyx, WritesTheCz1ToneMessage) {
    Tone tone = sample_tone(4);
    tone[0] = 0x5A;
    Bytes file;
    cz::append_tone_message(file, tone, 5, 0x60);
    ASSERT_EQ(file.size(), cz::tone_message.total());
    // Channel 5 goes into the low half of 0x75, and the first tone byte 0x5A is sent as 0A 05, low
    // half first.
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 9), (Bytes{0xF0, 0x44, 0x00, 0x00, 0x75, 0x21, 0x60, 0x0A, 0x05}));
    EXPECT_EQ(file.back(), 0xF7);
}

TEST(WriteSyx, RoundTripsEveryFormAsACz1Message) {
    std::vector<Tone> sent;
    Bytes file;
    for (int location = 0; location < memory_locations; ++location) {
        sent.push_back(sample_tone(location));
        // Channel 15 makes the fifth byte 0x7F, the highest a data byte can be, and the reader has
        // to accept it like any other channel.
        cz::append_tone_message(file, sent.back(), 15, static_cast<std::uint8_t>(location));
    }
    SyxContents read = read_syx(file);
    EXPECT_TRUE(read.reports.empty());
    ASSERT_EQ(read.tones.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(read.tones[i].tone, sent[i]);
        EXPECT_EQ(read.tones[i].location, i);
    }

    // A CZ-101 tone comes back with its space-filled name, now in a 296-byte message.
    Tone unnamed = read_syx(cz101_message(sample_tone(7))).tones.at(0).tone;
    // The filled-in spaces are now sent as real name bytes. Reading them back gives the same tone,
    // so rewriting a nameless tone changes nothing in it.
    Bytes rewritten;
    cz::append_tone_message(rewritten, unnamed, 0, 0x60);
    EXPECT_EQ(read_syx(rewritten).tones.at(0).tone, without_name(sample_tone(7)));
}

}  // namespace
}  // namespace czlib
