// Tones played on this computer in blocks: what reaches the sound output is
// what render makes, a stop or a new tone drops what is queued at once, and
// the player thread never keeps the caller waiting.

#include "commands/sound_player.h"

#include <gtest/gtest.h>

#include <thread>

#include "sim/sim_cz1.h"
#include "support/recorded_sound.h"

namespace czlib::testing {
namespace {

synth::Performance audition_of(const Tone& tone) {
    return synth::Performance(tone, {{audition_note, audition_velocity, 0, audition_hold}}, {440.0, synth::Rules::cz1});
}

std::vector<std::int16_t> rendered(const Tone& tone) {
    synth::Performance performance = audition_of(tone);
    return synth::render_all(performance, audition_most);
}

TEST(PlayInBlocks, HandsOnWhatRenderMakesAndDropsTheQueueWhenStopped) {
    const Tone tone = SimCz1::generated_tone(0);
    SoundRecord record;
    RecordedSound output(record);
    synth::Performance whole = audition_of(tone);
    EXPECT_EQ(play_in_blocks(whole, output, {audition_most}, [] { return false; }),
              static_cast<std::int64_t>(rendered(tone).size()));
    EXPECT_EQ(record.heard().samples, rendered(tone));
    EXPECT_TRUE(record.heard().drops.empty()) << "a tone played out is left to be heard";

    SoundRecord stopped_record;
    RecordedSound stopped_output(stopped_record);
    synth::Performance cut = audition_of(tone);
    int asked = 0;
    EXPECT_FALSE(play_in_blocks(cut, stopped_output, {audition_most}, [&] { return ++asked > 3; }));
    EXPECT_EQ(stopped_record.heard().samples.size(), 3 * sound_block);
    EXPECT_EQ(stopped_record.heard().drops, std::vector<std::size_t>{3 * sound_block}) << "what is queued is dropped";
    EXPECT_EQ(sound_block, 400u) << "10 ms at 40 kHz: a stop is heard within that";

    // At another rate, and to the most samples asked for: the whole sound
    // resampled, silence after it.
    SoundRecord resampled_record;
    RecordedSound resampled_output(resampled_record);
    synth::Performance padded = audition_of(tone);
    std::vector<std::int16_t> whole_sound = rendered(tone);
    whole_sound.resize(static_cast<std::size_t>(audition_most), 0);
    EXPECT_EQ(play_in_blocks(padded, resampled_output, {audition_most, true, 22050}, [] { return false; }), audition_most);
    EXPECT_EQ(resampled_record.heard().samples, synth::resampled(whole_sound, synth::chip_rate, 22050));
}

TEST(SoundPlayer, EachToneStartsAfterWhatWasQueuedIsDroppedAndAStopDropsTheRest) {
    const Tone first = SimCz1::generated_tone(0), second = SimCz1::generated_tone(1);
    const std::vector<std::int16_t> first_sound = rendered(first), second_sound = rendered(second);
    ASSERT_NE(first_sound, second_sound);
    SoundRecord record;
    {
        SoundPlayer player(std::make_unique<RecordedSound>(record), synth::Rules::cz1);
        player.play(first);
        ASSERT_TRUE(record.wait_until([&](const SoundRecord::Heard& heard) { return heard.samples.size() == first_sound.size(); }));
        player.play(second);
        ASSERT_TRUE(record.wait_until(
            [&](const SoundRecord::Heard& heard) { return heard.samples.size() == first_sound.size() + second_sound.size(); }));
        player.stop();
        ASSERT_TRUE(record.wait_until([](const SoundRecord::Heard& heard) { return heard.drops.size() == 3; }));
        EXPECT_EQ(player.take_failure(), "");
    }
    const SoundRecord::Heard heard = record.heard();
    EXPECT_EQ(heard.drops, (std::vector<std::size_t>{0, first_sound.size(), first_sound.size() + second_sound.size()}));
    EXPECT_EQ(std::vector<std::int16_t>(heard.samples.begin(), heard.samples.begin() + first_sound.size()), first_sound);
    EXPECT_EQ(std::vector<std::int16_t>(heard.samples.begin() + first_sound.size(), heard.samples.end()), second_sound);
}

// An output that fails says why once, through take_failure, and the player goes on.
class FailingSound : public SoundOutput {
public:
    void play(std::span<const std::int16_t>) override { throw SoundError("the sound output 'x' stopped playing: gone"); }
    void finish() override {}
    void drop() override {}
};

TEST(SoundPlayer, AFailingOutputIsSaidOnce) {
    SoundPlayer player(std::make_unique<FailingSound>(), synth::Rules::cz1);
    player.play(SimCz1::generated_tone(0));
    std::string failure;
    // The failure comes from the player's thread: asked until it has come (no wait is timed).
    for (int tries = 0; failure.empty() && tries < 1'000'000; ++tries) {
        failure = player.take_failure();
        std::this_thread::yield();
    }
    EXPECT_EQ(failure, "the sound output 'x' stopped playing: gone");
    EXPECT_EQ(player.take_failure(), "");
}

}  // namespace
}  // namespace czlib::testing
