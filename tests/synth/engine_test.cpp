// The sound engine against the facts of the chip and the firmware's rules.

#include "synth/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string_view>

#include "params/tones.h"

namespace czlib::synth {
namespace {

using testing::apply_edit;
using testing::initial_tone;
using Stage = EnvelopeUnit::Stage;

// Works on its own copy of the tone and applies the edits in order. A refused edit fails the test
// and is named in the message, but the edits after it are still applied.
Tone edited(std::initializer_list<std::string_view> edits, Tone tone = initial_tone()) {
    for (std::string_view edit : edits) EXPECT_TRUE(apply_edit(tone, edit).ok) << edit;
    return tone;
}

// A sine on line 1: waveform 1 with no bend, the DCA sustained at full level.
Tone sine_tone() { return edited({"dcw1.level1=0", "dcw2.level1=0"}); }

// Holds one key from sample 0 to the end of the rendered stretch, so the result shows attack and
// sustain but no release.
std::vector<std::int16_t> rendered(const Tone& tone, std::int64_t samples, Playing playing = {}, int note = 69) {
    Performance performance(tone, {Key{note, 100, 0, samples}}, playing);
    return render_all(performance, samples);
}

// Root mean square over `count` samples starting at `from`. The caller keeps from + count within
// the vector and count above 0; neither is checked here.
double rms(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t count) {
    double sum = 0;
    for (std::size_t i = from; i < from + count; ++i) sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(count));
}

TEST(Waves, EachCodeBendsItsPositionAsTheTableSays) {
    struct Case {
        int code, x, d, y;
    };
    // A cycle is 2048 positions. With code 0 and d 512 the first half cycle is squeezed into 1024
    // - 512 = 512 positions, so x 256 reads 256 * 1024 / 512 = 512. The other half is stretched
    // over the remaining 1536, so x 1024 reads 1024 + 512 * 1024 / 1536 = 1365.
    const Case cases[] = {
        {0, 512, 0, 512},    {0, 256, 512, 512},   {0, 1024, 512, 1365}, {1, 256, 512, 512},   {1, 600, 512, 1023},
        {1, 1280, 512, 1536}, {2, 1000, 512, 2000}, {2, 1024, 512, 2047}, {2, 1500, 0, 1500},  {4, 512, 0, 1024},
        {4, 1536, 0, 1024},  {4, 256, 512, 1024},  {4, 512, 512, 0},     {5, 512, 512, 512},   {5, 1280, 512, 1536},
        {5, 1600, 512, 2047}, {6, 512, 64, 1024},   {6, 1536, 64, 1024},  {6, 700, 0, 700},    {7, 1280, 512, 512},
        {7, 1800, 512, 2047}, {7, 300, 0, 300},
    };
    for (const Case& c : cases) EXPECT_EQ(bent_position(c.code, c.x, c.d), c.y) << "code " << c.code << " x " << c.x << " d " << c.d;
    EXPECT_EQ(cosine_wave(0), 0);
    // A quarter cycle lies midway between 0 and 4095, so the tolerance takes either 2047 or 2048.
    EXPECT_NEAR(cosine_wave(512), 2047.5, 0.5);
    EXPECT_EQ(cosine_wave(1024), 4095);
}

TEST(Waves, ResonanceWindowsScaleTheCycleByTheUnbentPosition) {
    struct Case {
        int window, x, gain;
    };
    // The highest gain is 4096. Window 2, for example, climbs from 0 to 4096 at mid-cycle and is
    // halfway down again at 1536, which gives 2048.
    const Case cases[] = {{0, 1500, 4096}, {1, 0, 4096}, {1, 1024, 2048}, {2, 0, 0},       {2, 512, 2048}, {2, 1024, 4096},
                          {2, 1536, 2048}, {3, 512, 4096}, {3, 1536, 2048}, {4, 1536, 0}, {5, 512, 2048}, {5, 1536, 2048}};
    for (const Case& c : cases) EXPECT_EQ(window_gain(c.window, c.x), c.gain) << "window " << c.window << " x " << c.x;
}

TEST(Waves, TheBendIsLimitedAtHighPitchAndAFullVoicePeaksNear3900) {
    // These values fit a limit that falls in a straight line with frequency: 440 * 1024 / 5000 is
    // 90 off the full 1024. It reaches 0 at 5000 Hz and must stay there above it, not turn
    // negative.
    EXPECT_EQ(bend_limit(440.0), 1024 - 90);
    EXPECT_EQ(bend_limit(5000.0), 0);
    EXPECT_EQ(bend_limit(9000.0), 0);
    EXPECT_EQ(amplitude(0), 0);
    EXPECT_NEAR(amplitude(508), 7770, 1);  // 8192^(508/511)

    Playing raw;
    raw.remove_dc = false;
    const std::vector<std::int16_t> samples = rendered(sine_tone(), 4000, raw);
    const auto [low, high] = std::minmax_element(samples.begin() + 400, samples.end());
    EXPECT_NEAR(*high, 3900, 25);
    EXPECT_NEAR(*low, -3900, 25);
}

// Puts the given steps at the front and leaves the others at their defaults, so the list must fit
// the step array. `end_step` counts from 0 and may lie past the list; the end rate is then that of
// a default step.
EnvelopeProgram program(Module module, std::initializer_list<EnvelopeStep> steps, int end_step, bool reachable = true) {
    EnvelopeProgram made;
    made.module = module;
    std::copy(steps.begin(), steps.end(), made.steps.begin());
    made.end_step = end_step;
    made.end_reachable = reachable;
    made.end_rate = made.steps[static_cast<std::size_t>(end_step)].rate;
    return made;
}

// Samples until the unit leaves its first step.
int samples_to_first_target(EnvelopeUnit unit) {
    // The unit comes by value, so the caller's own does not move. The sample cap ends the loop for
    // a unit that would stay in its first step.
    int samples = 0;
    while (unit.stage() == Stage::step && unit.step() == 0 && samples < 10'000'000) {
        unit.advance();
        ++samples;
    }
    return samples;
}

TEST(Envelopes, ASweepTakesTheDistanceOverTheRateStep) {
    struct Case {
        Module module;
        int rate, level;
        double about_seconds;  // the sound page's times for a full sweep
    };
    const Case cases[] = {{Module::dca, 0x77, 127, 0.0034}, {Module::dca, 0x3C, 127, 0.54}, {Module::dcw, 0x7F, 127, 0.0034},
                          {Module::dca, 0x3C, 64, 0.54 * 64 / 127}, {Module::dco, 0x40, 0x20, 0}};
    for (const Case& c : cases) {
        const std::int32_t distance = level_value(c.module, c.level);
        // Division rounded up, because a last partial step still costs a whole sample: a distance
        // of 10 at 3 a sample takes (10 + 2) / 3 = 4 samples.
        const int expected = (distance + rate_step(c.rate) - 1) / rate_step(c.rate);
        const int samples = samples_to_first_target(EnvelopeUnit(program(c.module, {{c.rate, false, c.level, false}}, 1)));
        EXPECT_EQ(samples, expected) << "rate " << c.rate << " level " << c.level;
        // A case with 0 seconds has no time to compare with, so only its exact sample count is
        // checked.
        if (c.about_seconds > 0) {
            EXPECT_NEAR(samples / double(chip_rate), c.about_seconds, c.about_seconds * 0.03);
        }
    }
    // Rate 0, a full DCA sweep: about 104 s.
    EXPECT_NEAR(double(level_value(Module::dca, 127)) / rate_step(0) / chip_rate, 104.0, 0.1);
}

TEST(Envelopes, AFallFlagThatDisagreesWithTheWayJumpsAtOnce) {
    // The second step carries no fall flag though 10 lies below 100. At rate 0x01 a gradual move
    // would take far longer than the single advance made after the step is entered, so arriving at
    // 10 proves the jump.
    EnvelopeUnit rising_flag_downwards(program(Module::dca, {{0x7F, false, 100, false}, {0x01, false, 10, true}}, 3));
    while (rising_flag_downwards.step() == 0) rising_flag_downwards.advance();
    rising_flag_downwards.advance();
    EXPECT_EQ(rising_flag_downwards.value(), level_value(Module::dca, 10));

    EnvelopeUnit falling_flag_upwards(program(Module::dca, {{0x01, true, 100, false}}, 1));
    falling_flag_upwards.advance();
    EXPECT_EQ(falling_flag_upwards.value(), level_value(Module::dca, 100));
}

TEST(Envelopes, SustainHoldsUntilKeyOffThenTheStepsAfterItThenTheEndStep) {
    // Steps count from 0: the sustain is on step 1 and the end step is 3. Key-off in the sustain
    // must therefore go through step 2 before the ending starts.
    const EnvelopeProgram sustained =
        program(Module::dca, {{0x77, false, 100, false}, {0x70, true, 50, true}, {0x70, true, 20, false}, {0x60, true, 99, false}}, 3);
    EnvelopeUnit unit(sustained);
    for (int i = 0; i < 2000; ++i) unit.advance();
    EXPECT_EQ(unit.stage(), Stage::sustained);
    EXPECT_EQ(unit.step(), 1);
    EXPECT_EQ(unit.value(), level_value(Module::dca, 50));
    unit.key_off();
    EXPECT_EQ(unit.stage(), Stage::step);
    EXPECT_EQ(unit.step(), 2);
    for (int i = 0; i < 2000 && unit.stage() == Stage::step; ++i) unit.advance();
    EXPECT_EQ(unit.stage(), Stage::ending);  // the end step's level byte is not played: it falls to 0
    for (int i = 0; i < 20000 && unit.stage() == Stage::ending; ++i) unit.advance();
    EXPECT_EQ(unit.stage(), Stage::ended);
    EXPECT_EQ(unit.value(), 0);

    // Key-off before the sustain step is reached: the end step at once.
    EnvelopeUnit early(sustained);
    // One advance leaves the unit in step 0, still short of the sustain step, so key-off skips
    // steps 1 and 2.
    early.advance();
    early.key_off();
    EXPECT_EQ(early.stage(), Stage::ending);

    // With no sustain step the steps run to the end step while the key is down.
    EnvelopeUnit free_running(program(Module::dca, {{0x77, false, 100, false}, {0x77, true, 0, false}, {0x77, true, 0, false}}, 2));
    for (int i = 0; i < 2000; ++i) free_running.advance();
    EXPECT_EQ(free_running.stage(), Stage::ended);

    // An end the comparison never meets: step 8 is held until key-off, then it ends.
    EnvelopeUnit unreachable(program(Module::dca, {{0x77, false, 100, false}}, 3, false));
    // With the end out of reach the unit runs past step 3 through the default steps and stops at
    // index 7, the eighth. Key-off then takes it back to step 3, the end step the program names,
    // to finish there.
    for (int i = 0; i < 2000; ++i) unreachable.advance();
    EXPECT_EQ(unreachable.stage(), Stage::held_last);
    EXPECT_EQ(unreachable.step(), 7);
    unreachable.key_off();
    EXPECT_EQ(unreachable.stage(), Stage::ending);
    EXPECT_EQ(unreachable.step(), 3);
}

TEST(Firmware, AVelocityNibbleHidesTheEndOnlyByTheCz101sRules) {
    Tone tone = edited({"dca1.end=3"});
    // Sets a bit in the upper half of the end byte and leaves the end number in the lower half
    // alone. Both rule sets must still read end step 2, as panel step 3 counts from 0; they differ
    // only in whether the envelope can get there.
    tone[byte_map::end_byte(1, Module::dca)] |= 0x10;
    // Pitch is passed in 512ths of a semitone, so 512 * 62 is chip note 62, the one MIDI note 69
    // becomes.
    const EnvelopeProgram cz1 = line_programs(tone, 1, 512 * 62, Rules::cz1, 100).dca;
    const EnvelopeProgram cz101 = line_programs(tone, 1, 512 * 62, Rules::cz101, 100).dca;
    EXPECT_TRUE(cz1.end_reachable);
    EXPECT_FALSE(cz101.end_reachable);
    EXPECT_EQ(cz1.end_step, 2);
    EXPECT_EQ(cz101.end_step, 2);

    // Without a sustain, the CZ-1's tone ends by itself; the CZ-101's holds until key-off.
    tone = edited({"dca1.sustain=none"}, tone);
    // The key is held for one second and rendering may go on for three. The position where it
    // stops thus tells whether the tone ended before key-off or only after it.
    const auto free_after = [&](Rules rules) {
        Performance performance(tone, {Key{69, 100, 0, chip_rate}}, Playing{440.0, rules});
        render_all(performance, 3 * chip_rate);
        return performance.position();
    };
    EXPECT_LT(free_after(Rules::cz1), chip_rate);
    EXPECT_GT(free_after(Rules::cz101), chip_rate);
}

TEST(Firmware, KeyFollowAndTheDcoCapAtThreeNotes) {
    // Panel rates 40 and 99 become 0x30 and 0x77, the bases the loop below adds the key-follow
    // gain to.
    Tone tone = edited({"dca1.keyfollow=9", "dcw1.keyfollow=9", "dca1.rate2=40", "dca1.end=3", "dca1.rate3=99"});
    tone[byte_map::level_byte(1, Module::dco, 1)] = 0x67;  // the highest panel level, 78 semitones
    tone[byte_map::level_byte(1, Module::dcw, 2)] = 0x70;
    struct Case {
        int note, curve;
        int dco_level;
    };
    // Chip notes 29, 59 and 89: the curve's first, middle and last values; the cap from note 36 up.
    const Case cases[] = {{29, 0x00, 0x67}, {59, 0x13, 0x66 - 23 / 2}, {89, 0x7F, 0x66 - 53 / 2}};
    for (const Case& c : cases) {
        const LinePrograms programs = line_programs(tone, 1, 512 * c.note, Rules::cz1, 100);
        // At note 59 the curve is 19, so gain is 19 * 95 / 256 = 7 and loss is 19 * 255 / 256 =
        // 18: the rate goes from 48 to 55 and the DCW level from 112 to 94. At note 89 gain is 47
        // and loss 126, which would take the level below 0, so it stops at 0. The end rate starts
        // above its ceiling of 0x66 and is held there at all three notes.
        const int gain = c.curve * 0x5F / 256, loss = c.curve * 0xFF / 256;
        EXPECT_EQ(programs.dca.steps[1].rate, std::min(0x30 + gain, 127)) << "note " << c.note;
        EXPECT_EQ(programs.dca.end_rate, std::min(0x77 + gain, 0x66)) << "note " << c.note;
        EXPECT_EQ(programs.dcw.steps[1].level, std::max(0x70 - loss, 0)) << "note " << c.note;
        EXPECT_EQ(programs.dco.steps[0].level, c.dco_level) << "note " << c.note;
    }
    // The halving used in the cases above does not carry on up here: it would give 0x66 - 38 =
    // 0x40 at note 112, where 0x08 is expected. Note 120 gives the same level, so the cap no
    // longer falls between the two.
    EXPECT_EQ(line_programs(tone, 1, 512 * 112, Rules::cz1, 100).dco.steps[0].level, 0x08);
    EXPECT_EQ(line_programs(tone, 1, 512 * 120, Rules::cz1, 100).dco.steps[0].level, 0x08);

    // A resonance wave keeps every DCW level at 7 or more.
    const Tone resonance = edited({"dco1.wave1=6", "dcw1.keyfollow=9"}, tone);
    // At note 89 the key-follow loss is 126, which leaves even a level of 127 at 1. A result of 7
    // can therefore only come from the floor.
    const LinePrograms high = line_programs(resonance, 1, 512 * 89, Rules::cz1, 100);
    EXPECT_EQ(high.dcw.steps[2].level, 7);
    EXPECT_EQ(high.dcw.end_level, 7);
}

TEST(Firmware, NotesFoldIntoTheKeyboardAndTheOctaveShifts) {
    const Tone tone = initial_tone();
    EXPECT_EQ(chip_note(tone, 69), 62);
    // A chip note is the MIDI note less 7, after folding by octaves: 20 goes up two octaves to 44
    // and gives 37, and 110 comes down two to 86 and gives 79.
    EXPECT_EQ(chip_note(tone, 20), 32 + 12 - 7);
    EXPECT_EQ(chip_note(tone, 110), 86 - 7);
    EXPECT_EQ(chip_note(edited({"octave=1"}), 69), 74);
    EXPECT_EQ(chip_note(edited({"octave=-1"}), 69), 50);
}

TEST(Lines, LineSelectChoosesTheLinesThatSound) {
    // Line 2 silent: its DCA at level 0.
    const Tone tone = edited({"dca2.level1=0"}, sine_tone());
    // Measures the second half of the sound, clear of the attack. A sine peaking near 3900 has an
    // rms of about 2760, well over the 2000 asked for below.
    const auto loudness = [&](std::string_view line) { return rms(rendered(edited({line}, tone), 8000), 4000, 4000); };
    EXPECT_GT(loudness("line=1"), 2000);
    EXPECT_LT(loudness("line=2"), 1);
    EXPECT_GT(loudness("line=1+2'"), 2000);
}

TEST(Lines, TheDetunedCopyOf1Plus1BeatsAtTheDetune) {
    // Fine 10 is 80/512 semitone: at 440 Hz the lines beat 4 times a second, silent first at 1/8 s.
    const Tone beating = edited({"line=1+1'", "detune.fine=10"}, sine_tone());
    const double beat = 440.0 * (std::exp2(80.0 / 512 / 12) - 1);
    EXPECT_NEAR(beat, 3.99, 0.01);
    const std::vector<std::int16_t> samples = rendered(beating, chip_rate / 2);
    // The window is 400 samples centred on the given moment, so `seconds` must lie at least 200
    // samples from either end of the sound.
    const auto at = [&](double seconds) { return rms(samples, static_cast<std::size_t>(seconds * chip_rate) - 200, 400); };
    // Half a beat in, the two lines are in opposite phase and cancel; after a whole beat they are
    // in step again and their amplitudes add.
    EXPECT_LT(at(1 / (2 * beat)), 0.1 * at(1 / beat));
    EXPECT_GT(at(1 / beat), 4000);

    // Without the detune nothing beats, so the loudness at the same two moments has to match.
    const std::vector<std::int16_t> unison = rendered(edited({"line=1+1'"}, sine_tone()), chip_rate / 2);
    EXPECT_NEAR(rms(unison, 5000 - 200, 400), rms(unison, 10000 - 200, 400), 100);
}

TEST(Lines, RingGivesLine1PlusLine1TimesLine2Over4096) {
    Playing raw;
    // Removing DC would alter the samples, and the exact integer relation checked below would no
    // longer hold.
    raw.remove_dc = false;
    const std::vector<std::int16_t> single = rendered(sine_tone(), 2000, raw);
    const std::vector<std::int16_t> ring = rendered(edited({"line=1+1'", "mod1=ring"}, sine_tone()), 2000, raw);
    const std::vector<std::int16_t> sum = rendered(edited({"line=1+1'"}, sine_tone()), 2000, raw);
    ASSERT_EQ(ring.size(), single.size());
    for (std::size_t i = 0; i < single.size(); ++i) {
        // A sample of 2000 becomes 2000 + 4000000 / 4096 = 2976 and one of -2000 becomes -1024:
        // the product of the line with itself is never negative, so ring shifts the wave upwards.
        ASSERT_EQ(ring[i], single[i] + single[i] * single[i] / 4096) << i;
        ASSERT_EQ(sum[i], 2 * single[i]) << i;
    }
}

TEST(Performance, TheSameBytesGiveTheSameSamples) {
    // Noise and vibrato are in the tone because they carry state from sample to sample; each new
    // performance must start them from the same point.
    const Tone tone = edited({"line=1+2'", "mod1=noise", "dco2.wave1=6", "vibrato.depth=60", "vibrato.rate=60", "detune.fine=7"});
    const std::vector<std::int16_t> first = rendered(tone, 20000);
    EXPECT_EQ(rendered(tone, 20000), first);
    // Rendered in small blocks, the same.
    Performance performance(tone, {Key{69, 100, 0, 20000}}, Playing{});
    std::vector<std::int16_t> blocks(20000);
    // 333 does not divide 20000, so the last block is a short one of 20 samples.
    for (std::size_t at = 0; at < blocks.size(); at += 333)
        performance.render(std::span(blocks).subspan(at, std::min<std::size_t>(333, blocks.size() - at)));
    EXPECT_EQ(blocks, first);
    // Guards the checks above: if the noise had no effect on the sound, they would prove nothing
    // about it.
    EXPECT_NE(rendered(edited({"mod1=none"}, tone), 20000), first);
}

TEST(Performance, WhateverTheBytesHoldATonePlays) {
    std::uint32_t state = 12345;
    // A linear congruential generator with a fixed seed, so a failing tone comes back on each run.
    // The top byte is taken because the low bits of such a generator repeat after short periods.
    const auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return static_cast<std::uint8_t>(state >> 24);
    };
    for (int i = 0; i < 300; ++i) {
        Tone tone{};
        for (std::size_t at = 0; at < name_offset; ++at) tone[at] = next();
        for (Rules rules : {Rules::cz1, Rules::cz101}) {
            // Braced arguments are evaluated from left to right, so the random note and the second
            // value come out in a fixed order. The second value runs from 1 to 127 and is never 0.
            Performance performance(tone, {Key{next() % 128, 1 + next() % 127, 0, 500}, Key{60, 100, 100, 800}}, Playing{440.0, rules});
            EXPECT_LE(render_all(performance, 3000).size(), 3000u);
        }
    }
    // A frequency this high takes the limit far outside the range of an int, so it has to be
    // clamped before any conversion.
    EXPECT_EQ(bend_limit(1e15), 0);
}

TEST(Performance, AChordSumsItsNotesAndEndsWhenTheReleaseHasDiedAway) {
    const Tone tone = sine_tone();
    Performance chord(tone, {Key{60, 100, 0, 4000}, Key{64, 100, 0, 4000}, Key{67, 100, 0, 4000}}, Playing{});
    const std::vector<std::int16_t> samples = render_all(chord, 10 * chip_rate);
    // The keys go up at sample 4000 and ten seconds are allowed. Being finished with less than a
    // second added shows that the release ended the sound, not the sample limit.
    EXPECT_TRUE(chord.finished());
    EXPECT_GT(samples.size(), 4000u);
    EXPECT_LT(samples.size(), 4000u + chip_rate);
    // Notes of different pitch add in power, so three equal ones should be about 1.73 times as
    // loud as one; 1.5 leaves some room.
    EXPECT_GT(rms(samples, 2000, 2000), 1.5 * rms(rendered(tone, 4000, {}, 60), 2000, 2000));
}

}  // namespace
}  // namespace czlib::synth
