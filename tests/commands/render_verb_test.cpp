// czlib render: records as WAV files, through the sound engine.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <poll.h>

#include "commands/verb_fixture.h"
#include "params/tables.h"
#include "shell/command_line.h"
#include "store/patch_bank.h"
#include "support/temp_dir.h"

namespace czlib {
namespace {

using ::testing::HasSubstr;
using testing::file_bytes;
using testing::put_file;
using testing::Verbs;
using Bytes = std::vector<std::uint8_t>;

// The name is copied over the start of the name field without padding, so the bytes after it stay
// as the initial tone has them. It must fit in the field, because std::copy checks no bound.
Tone named_tone(std::string_view name) {
    Tone tone = instrument_initial_tone();
    std::copy(name.begin(), name.end(), tone.begin() + name_offset);
    return tone;
}

// Record 1 the initial tone, 2 an emptied slot, 3 two lines with a CZ-1
// velocity nibble in the DCA 1 end byte.
void put_bank() {
    // The slash, the double space and the star are there for the file name: the range test expects
    // 3-TWO_LINES_1.wav, one underscore for the slash and one for the whole run of spaces and
    // star.
    Tone two_lines = named_tone("TWO/LINES  *1");
    two_lines[byte_map::line_byte] = 2;
    // Or-ing sets bits 4 and 5 only, so the end step already in the low nibble stays as it was.
    two_lines[byte_map::end_byte(1, Module::dca)] |= 0x30;
    Bytes bank;
    // Records lie end to end with no header, so a tone's place in this list is its record number.
    for (const Tone& tone : {named_tone("INITIAL"), Tone{}, two_lines}) bank.insert(bank.end(), tone.begin(), tone.end());
    put_file(patch_file, bank);
}

// Reads `size` bytes, at most 4, as a little-endian number, starting from the highest. The bytes
// 40 9C 00 00 give 0, 0, 0x9C and then 0x9C40, which is 40000. A read past the end throws from
// at(), so a short file fails the test.
std::uint32_t little(const Bytes& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes.at(at + static_cast<std::size_t>(i));
    return value;
}

struct RenderVerb : Verbs {
    void SetUp() override { put_bank(); }
};

TEST_F(RenderVerb, ARecordBecomesAWavFileOfItsSoundUntilItHasDiedAway) {
    ASSERT_EQ(run({"render", "1", "-o", "one.wav"}), 0) << err();
    const Bytes file = file_bytes("one.wav");
    // A plain WAV header takes 44 bytes, so a larger file holds samples too. Being an ASSERT, it
    // stops the test before the header fields are read from a file that is too short.
    ASSERT_GT(file.size(), 44u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
    EXPECT_EQ(little(file, 24, 4), 40000u);
    // Offset 40 holds the size of the sample data in bytes. Halving it gives the count of 16-bit
    // mono samples, and the rate turns that into seconds.
    const double seconds = little(file, 40, 4) / 2 / 40000.0;
    EXPECT_GT(seconds, 1.0);  // held 1 s, then the release of the initial tone's DCA
    EXPECT_LT(seconds, 2.0);
    EXPECT_THAT(out(), HasSubstr("Record 1 (INITIAL): "));
    EXPECT_THAT(out(), HasSubstr(" s at 40000 Hz written to one.wav."));

    // A note by its name is the note by its number; --length and --rate make the file so long at that rate.
    ASSERT_EQ(run({"render", "1", "-o", "a.wav", "--note=A4", "--hold=0.2"}), 0) << err();
    ASSERT_EQ(run({"render", "1", "-o", "69.wav", "--note=69", "--hold=0.2"}), 0) << err();
    EXPECT_EQ(file_bytes("a.wav"), file_bytes("69.wav"));
    // one.wav was held for the default 1 s and a.wav for 0.2 s, so equal files would mean that the
    // options had no effect.
    EXPECT_NE(file_bytes("a.wav"), file_bytes("one.wav"));
    // A phrase plays its notes in turn: it begins as its first note alone and goes on past it.
    ASSERT_EQ(run({"render", "1", "-o", "phrase.wav", "--phrase=A4,C5,E5", "--hold=0.2"}), 0) << err();
    const Bytes phrase = file_bytes("phrase.wav"), first_note = file_bytes("a.wav");
    // A hold of 0.2 s at 40000 Hz is 8000 samples, or 16000 bytes, for each of the three notes.
    // The check also keeps the comparisons below inside the phrase.
    ASSERT_GT(phrase.size(), 44u + 2 * 3 * 8000);
    EXPECT_TRUE(std::equal(phrase.begin() + 44, phrase.begin() + 44 + 2 * 8000, first_note.begin() + 44));
    // The second note starts at sample 8000, where the single note goes into its release. Reaching
    // 100 samples further must therefore show a difference.
    EXPECT_FALSE(std::equal(phrase.begin() + 44, phrase.begin() + 44 + 2 * 8100, first_note.begin() + 44));
    ASSERT_EQ(run({"render", "1", "-o", "short.wav", "--length=0.5", "--rate=48000"}), 0) << err();
    const Bytes resampled = file_bytes("short.wav");
    EXPECT_EQ(little(resampled, 24, 4), 48000u);
    // 0.5 s at 48000 Hz is 24000 samples of 2 bytes each.
    EXPECT_EQ(little(resampled, 40, 4), 2u * 24000);
    EXPECT_EQ(resampled.size(), 44u + 2 * 24000);
}

TEST_F(RenderVerb, ARangeGoesIntoADirectoryAFileARecordNamedByNumberAndName) {
    std::filesystem::create_directory("bank");
    // Record 2 is an empty slot inside the range. It is counted in the report and does not make
    // the run fail, unlike asking for record 2 alone.
    ASSERT_EQ(run({"render", "1-3", "-o", "bank", "--chord=C4,E4,G4"}), 0) << err();
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("bank")) names.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"1-INITIAL.wav", "3-TWO_LINES_1.wav"}));
    EXPECT_THAT(out(), HasSubstr("1 emptied slot left out."));

    // A file that cannot be written is named; the others are written and said.
    std::filesystem::remove_all("bank");
    // A directory under the very name of the first file makes opening that file fail whatever
    // rights the user has, while record 3 can still be written beside it.
    std::filesystem::create_directories("bank/1-INITIAL.wav");
    EXPECT_EQ(run({"render", "1-3", "-o", "bank"}), 1);
    EXPECT_THAT(err(), HasSubstr("bank/1-INITIAL.wav"));
    EXPECT_THAT(out(), HasSubstr("written to bank/3-TWO_LINES_1.wav."));
    EXPECT_TRUE(std::filesystem::is_regular_file("bank/3-TWO_LINES_1.wav"));

    // Not into a directory: refused before anything is written.
    EXPECT_EQ(run({"render", "1-3", "-o", "bank.wav"}), 2);
    EXPECT_THAT(err(), HasSubstr("give -o an existing directory"));
    EXPECT_FALSE(std::filesystem::exists("bank.wav"));
}

TEST_F(RenderVerb, WhatCannotBePlayedOrWrittenIsRefusedAndNothingIsWritten) {
    const Bytes bank = file_bytes(patch_file);
    struct Case {
        std::vector<std::string> arguments;
        int status;
        const char* said;
    };
    // Status 2 is for a request refused as it stands, status 1 for a record that is missing or
    // empty. The chord has nine notes, one more than the two-line record 3 can play.
    const Case cases[] = {
        {{"render", "1", "-o", patch_file}, 2, "one of czlib's own files"},
        {{"render", "3", "-o", "x.wav", "--chord=60,61,62,63,64,65,66,67,68"}, 2, "plays 8 notes of record 3 at once"},
        {{"render", "1", "-o", "x.wav", "--note=H4"}, 2, "--note takes a MIDI note 0-127 or a name"},
        {{"render", "1", "-o", "x.wav", "--velocity=0"}, 2, "--velocity takes a whole number from 1 to 127"},
        {{"render", "1", "-o", "x.wav", "--rate=100"}, 2, "--rate takes a whole number from 8000 to 192000"},
        {{"render", "1", "-o", "x.wav", "--hold=-1"}, 2, "--hold takes a number from 0 to 60"},
        {{"render", "4", "-o", "x.wav"}, 1, "there is no record 4"},
        {{"render", "2", "-o", "x.wav"}, 1, "holds no tone to play"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.arguments), c.status) << c.said;
        EXPECT_THAT(err(), HasSubstr(c.said));
        // The first case names the bank itself as its output, so this check says nothing about it;
        // the comparison after the loop covers that one.
        EXPECT_FALSE(std::filesystem::exists("x.wav")) << c.said;
    }
    EXPECT_EQ(file_bytes(patch_file), bank);
}

TEST_F(RenderVerb, ACz101CollectionPlaysAVelocityNibbleAsTheCz101DoesAndSaysSoOnce) {
    ASSERT_EQ(run({"render", "1-3", "-o", "."}), 0) << err();
    EXPECT_THAT(err(), Not(HasSubstr("CZ-101")));
    // Read now, because the second run writes over the same file name.
    const Bytes cz1_sound = file_bytes("3-TWO_LINES_1.wav");

    model = cz::Model::cz101;
    ASSERT_EQ(run({"render", "1-3", "-o", "."}), 0) << err();
    EXPECT_THAT(err(), HasSubstr("czlib render: record 3 played by the CZ-101 family's rules"));
    // The first and the last place of the text are the same only when it occurs once; the check
    // above has shown that it does occur.
    EXPECT_EQ(err().find("czlib render:"), err().rfind("czlib render:"));  // one note for the run
    EXPECT_NE(file_bytes("3-TWO_LINES_1.wav"), cz1_sound);
}

TEST_F(RenderVerb, PlayWithoutASoundOutputSaysWhatItTriedAndThatRenderWritesAFile) {
    EXPECT_EQ(run({"play", "1", "--audio=hw:9,0"}), 1);
    EXPECT_THAT(err(), HasSubstr("czlib play: there is no sound output 'hw:9,0' here; czlib render writes a WAV"));
    // An empty output name is a usage error, status 2, where a well-formed name that finds no
    // output is a failure, status 1.
    EXPECT_EQ(run({"play", "1", "--audio="}), 2);
    EXPECT_EQ(run({"play", "1", "-o", "x.wav"}), 2);  // render's -o is not play's
}

// A key that comes once play has asked `asks` times whether one is waiting.
class KeyAfter : public KeySource {
public:
    explicit KeyAfter(int asks) : asks_(asks) {}
    Key read_key() override { return Key{'x'}; }
    // Counts down on each call. With 5 the first five calls leave 4 to 0 and answer false, and the
    // sixth reaches -1 and answers true.
    bool key_waiting() override { return --asks_ < 0; }
    void wait_for_key_or(std::span<pollfd>, int) override {}

private:
    int asks_;
};

// play hands the sound on block by block as it renders it, the same samples
// render writes; a key cuts it off at once, dropping what is queued, and
// the records after it are not played.
TEST_F(RenderVerb, PlayStreamsWhatRenderWritesAndAKeyStopsItAtOnce) {
    ASSERT_EQ(run({"render", "1", "-o", "one.wav"}), 0) << err();
    const Bytes file = file_bytes("one.wav");
    std::vector<std::int16_t> rendered((file.size() - 44) / 2);
    // The cast brings back the sign: the bytes FF FF are read as 65535 and become -1.
    for (std::size_t i = 0; i < rendered.size(); ++i) rendered[i] = static_cast<std::int16_t>(little(file, 44 + 2 * i, 2));

    prepare = [](testing::TestSurroundings& s) {
        s.sound_found = true;
        // The sound lasts less than 2 s, so fewer than 200 blocks of 10 ms, and a key due after
        // 1000 asks does not come before the end.
        s.stop_keyboard = std::make_unique<KeyAfter>(1000);
    };
    ASSERT_EQ(run({"play", "1"}), 0) << err();
    testing::SoundRecord::Heard heard = surroundings->sound.heard();
    EXPECT_EQ(heard.samples, rendered);
    EXPECT_TRUE(heard.drops.empty());
    EXPECT_TRUE(heard.finished);
    EXPECT_THAT(out(), HasSubstr("Record 1 (INITIAL) on default: 1."));

    ASSERT_EQ(run({"render", "1", "--rate=44100", "--length=1.5", "-o", "other.wav"}), 0) << err();
    const Bytes other = file_bytes("other.wav");
    prepare = [](testing::TestSurroundings& s) { s.sound_found = true; };
    ASSERT_EQ(run({"play", "1", "--rate=44100", "--length=1.5"}), 0) << err();
    heard = surroundings->sound.heard();
    // The sizes must agree before the loop, which indexes both sounds by the same i.
    ASSERT_EQ(heard.samples.size(), (other.size() - 44) / 2) << "another rate is streamed too";
    for (std::size_t i = 0; i < heard.samples.size(); ++i)
        ASSERT_EQ(heard.samples[i], static_cast<std::int16_t>(little(other, 44 + 2 * i, 2))) << i;
    EXPECT_EQ(heard.opened, std::vector<std::string>{"default at 44100"});

    prepare = [](testing::TestSurroundings& s) {
        s.sound_found = true;
        s.stop_keyboard = std::make_unique<KeyAfter>(5);
    };
    ASSERT_EQ(run({"play", "1-3"}), 0) << err();
    heard = surroundings->sound.heard();
    EXPECT_EQ(heard.samples, std::vector<std::int16_t>(rendered.begin(), rendered.begin() + 5 * 400)) << "five blocks of 10 ms";
    // A drop is recorded as the number of samples handed over before it, here 2000, and a single
    // entry means that the queue was dropped once.
    EXPECT_EQ(heard.drops, std::vector<std::size_t>{5 * 400});
    EXPECT_FALSE(heard.finished) << "nothing waits for what was dropped";
    // Record 3 is not mentioned, since the key ended the run during record 1, yet the empty slot
    // of the range is still reported.
    EXPECT_EQ(out(), "Record 1 (INITIAL) on default: stopped.\n1 emptied slot left out.\n");
}

TEST(RenderCommandLine, TheShortFormOfOutputReachesTheVerb) {
    const CommandLine line = parse_command_line({"render", "-o", "x.wav", "1", "--note=C5"});
    // The short option is rewritten to its long form with the value joined on, and the options
    // move ahead of the record number although it was typed before --note.
    EXPECT_EQ(line.arguments, (std::vector<std::string>{"render", "--output=x.wav", "--note=C5", "1"}));
    const RenderOptions& options = std::get<RenderOptions>(line.verb->options);
    EXPECT_EQ(options.output, "x.wav");
    // C5 is MIDI note 72, three semitones above A4, which is 69.
    EXPECT_EQ(options.notes, std::vector<int>{72});
    EXPECT_EQ(parse_command_line({"render", "-o"}).verb->refusal, "option '-o' needs a value");
}

}  // namespace
}  // namespace czlib
