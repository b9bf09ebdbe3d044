/*
 * Plays the bytes of a tone as 16-bit samples, almost wholly in integers. Performance turns each
 * key into a Note when its time comes, and a Note mixes one or two Voices. A Voice steps a phase,
 * bends it by the DCW level, looks up a cosine and scales it by the DCA level, while the DCO level
 * moves its pitch. line_programs works out the envelopes from the tone before the first sample;
 * after that each EnvelopeUnit advances once per sample, after its value was used. Voices share
 * only the constant tables.
 */
#include "synth/engine.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

#include "synth/choices.h"

namespace czlib::synth {

using namespace byte_map;

namespace {

constexpr int positions = 2048;  // x and y: 11 bits
constexpr int unity = 4096;      // a gain of 1 in the engine's fixed point

// The key-follow curve by note - 29 (0-60).
constexpr std::array<std::uint8_t, 61> key_follow_curve{
    0x00, 0x00, 0x01, 0x01, 0x01, 0x01, 0x02, 0x02, 0x02, 0x03, 0x03, 0x04, 0x04, 0x05, 0x05, 0x06,
    0x06, 0x07, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x11, 0x12, 0x13, 0x14,
    0x16, 0x17, 0x19, 0x1B, 0x1D, 0x1F, 0x21, 0x23, 0x25, 0x28, 0x2A, 0x2D, 0x30, 0x33, 0x36, 0x3A,
    0x3D, 0x41, 0x45, 0x4A, 0x4E, 0x53, 0x59, 0x5E, 0x64, 0x6A, 0x71, 0x78, 0x7F};

// The highest DCO level of chip note 36 + i (i = 0-76).
constexpr int dco_cap(int i) {
    // The cap falls by one every two notes, from 0x66 at i = 0 to 0x44 at i = 69, then follows the
    // table. An i above 76 would run past the table, so the caller limits the note to 112.
    constexpr std::array<int, 7> top{0x38, 0x30, 0x28, 0x20, 0x18, 0x10, 0x08};
    return i < 70 ? 0x66 - i / 2 : top[static_cast<std::size_t>(i - 70)];
}

constexpr int resonance_code = 6;
constexpr int silent_code = 3;
constexpr int resonance_floor = 7;  // the DCW level a resonance wave never goes below

struct Tables {
    std::array<std::int16_t, positions> cosine{};
    std::array<std::int16_t, 512> amplitude{};
    Tables() {
        for (int y = 0; y < positions; ++y)
            cosine[static_cast<std::size_t>(y)] =
                static_cast<std::int16_t>(std::lround(4095.0 * (1.0 - std::cos(2.0 * std::numbers::pi * y / positions)) / 2.0));
        // Starts at 1 so that index 0 stays 0, true silence; the formula would give 1 there. The
        // curve rises exponentially to 8192 at index 511.
        for (int i = 1; i < 512; ++i)
            amplitude[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(std::lround(std::pow(8192.0, i / 511.0)));
    }
};

// Made once, read only from then on.
const Tables& tables() {
    static const Tables made;
    return made;
}

// Plain division rounds towards zero, which would put a pitch just below 0 in note 0:
// floor_div(-1, 512) is -1. A downward detune can make a pitch negative.
int floor_div(int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

struct LineWaves {
    int first = 0;
    int second = 0;
    bool second_on = false;
    int window = 0;
    bool resonance() const { return first == resonance_code || (second_on && second == resonance_code); }
};

LineWaves line_waves(const Tone& tone, int line) {
    const unsigned word = static_cast<unsigned>(tone[wave_high_byte(line)]) << 8 | tone[wave_low_byte(line)];
    return {static_cast<int>((word & first_code_bits) >> first_code_shift), static_cast<int>((word & second_code_bits) >> second_code_shift),
            (word & second_on_bit) != 0, static_cast<int>((word & window_bits) >> window_shift)};
}

// 1 - s x (127 - v) / (15 x 127), in 1/4096, for sensitivity s and velocity v.
int velocity_scale(int sensitivity, int velocity) {
    // A velocity of 0 counts as 1. Sensitivity 15 at velocity 64 takes off 4096 * 15 * 63 / 1905 =
    // 2031 and leaves 2065, about half.
    const int v = std::clamp(velocity, 1, 127);
    return unity - unity * sensitivity * (127 - v) / (choices::full_velocity_sensitivity * 127);
}

// The state must not be 0, since the shifts would then keep it at 0 for good; the seed is nonzero.
std::uint32_t xorshift(std::uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

}  // namespace

int cosine_wave(int y) { return tables().cosine[static_cast<std::size_t>(y & (positions - 1))]; }

int bent_position(int code, int x, int d) {
    // The bend point p moves from mid-cycle towards 0 as d grows. For code 0 with d = 512, p is
    // 512: x = 256 gives 512 and x = 512 gives 1024, so the first half of the cosine runs at
    // double speed and the rest is stretched. Each division by p stands behind a test that x or q
    // lies below p or 2 * p, so p = 0 divides nothing.
    const int p = 1024 - d;
    switch (code & 7) {
    case 0: return x < p ? x * 1024 / p : 1024 + (x - p) * 1024 / (2048 - p);
    case 1: {
        const int q = x & 1023;
        // Holds at 1023, not 1024, so that adding the half-cycle bit keeps the position within its
        // own half.
        return (q < p ? q * 1024 / p : 1023) + (x & 1024);
    }
    case 2: return x < 2 * p ? x * 1024 / p : 2047;
    case 3: return 0;
    case 4: return x < p ? x * 2048 / p : (x - p) * 2048 / (2048 - p);
    case 5: {
        if (x < 1024) return x;
        const int q = x - 1024;
        return q < p ? 1024 + q * 1024 / p : 2047;
    }
    // Resonance runs through the cosine faster instead of bending it: d = 64 gives 2x, two cosine
    // cycles in one. The mask wraps the position.
    case 6: return (x + x * d / 64) & (positions - 1);
    default: {
        const int q = x & 1023;
        return q < p ? q * 1024 / p : 2047;
    }
    }
}

int window_gain(int window, int x) {
    switch (window) {
    case 0: return unity;
    case 1: return (2048 - x) * 2;
    case 2: return x < 1024 ? x * 4 : (2048 - x) * 4;
    case 3: return x < 1024 ? unity : (2048 - x) * 4;
    case 4: return x < 1024 ? unity : 0;
    default: return (1024 - (x & 1023)) * 4;
    }
}

int amplitude(int index) { return tables().amplitude[static_cast<std::size_t>(std::clamp(index, 0, 511))]; }

int bend_limit(double hz) {
    // The limit drops as the pitch rises, which keeps the steep part of a wave from getting too
    // short for the sample rate. From an eighth of chip_rate upwards it is 0 and codes 0 to 5 and
    // 7 get no bend, code 6 no added cycles.
    const double taken = std::floor(8192.0 * hz / chip_rate);
    return taken >= 1024 ? 0 : 1024 - static_cast<int>(taken);  // no cast of a pitch far past hearing
}

// Scales a 7-bit level so that value >> 16 is directly usable: at most 508 for the DCA, inside the
// 512 amplitudes, and 1016 for the DCW, below 1024. A DCO value is read >> 11 as 1/512 semitones:
// level 8 gives 256, half a semitone, and with bit 6 set the low bits count 32 times as much, so
// level 66 gives 2048, four semitones.
std::int32_t level_value(Module module, int level) {
    switch (module) {
    case Module::dca: return level << 18;
    case Module::dcw: return level << 19;
    case Module::dco: break;
    }
    return ((level & 63) << 16) << ((level & 64) ? 5 : 0);
}

// A small floating-point form: the low three bits choose 8 to 15 and the rest doubles it, so rate
// 7 steps by 15, rate 8 by 16 and rate 127 by 15 << 15 = 491520. The step is never 0, so an
// envelope cannot stall.
std::int32_t rate_step(int rate) { return (8 + rate % 8) << (rate / 8); }

EnvelopeUnit::EnvelopeUnit(const EnvelopeProgram& program) : program_(program) {
    if (program_.end_reachable && program_.end_step == 0)
        write_end();
    else
        write_step(0);
}

// Leaves value_ alone, so a step starts from wherever the last one stopped, even when key-off cuts
// it midway.
void EnvelopeUnit::write(int rate, bool falls, int level) {
    target_ = level_value(program_.module, level);
    delta_ = rate_step(rate);
    falling_ = falls;
}

void EnvelopeUnit::write_step(int step) {
    stage_ = Stage::step;
    step_ = step;
    const EnvelopeStep& written = program_.steps[static_cast<std::size_t>(step)];
    write(written.rate, written.falls, written.level);
}

void EnvelopeUnit::write_end() {
    stage_ = Stage::ending;
    step_ = program_.end_step;
    // Always marked as falling. If the value lies below the end level, as it can with a resonance
    // floor, the flag is wrong and advance jumps to the target at once.
    write(program_.end_rate, true, program_.end_level);
}

void EnvelopeUnit::advance() {
    if (stage_ != Stage::step && stage_ != Stage::ending) return;
    if (value_ != target_) {
        if (falling_ != (target_ < value_))
            value_ = target_;  // the flag disagrees with the way to go: the chip jumps
        else if (falling_)
            value_ = std::max(value_ - delta_, target_);
        else
            value_ = std::min(value_ + delta_, target_);
    }
    // Works by equality, which the min and max above make certain to be met. The next step is
    // written in this call but first moves in the next one, so even a step to the present level
    // takes one sample.
    if (value_ == target_) reached();
}

void EnvelopeUnit::reached() {
    if (stage_ == Stage::ending) {
        stage_ = Stage::ended;
        return;
    }
    // key_off clears key_down_ before it calls this again, so the sustain step that was holding is
    // now passed. The end step's own sustain bit is never looked at, because the ending stage
    // returns above.
    if (program_.steps[static_cast<std::size_t>(step_)].sustain && key_down_) {
        stage_ = Stage::sustained;
        return;
    }
    const int next = step_ + 1;
    if (program_.end_reachable && next >= program_.end_step)
        write_end();
    else if (next >= steps)
        key_down_ ? void(stage_ = Stage::held_last) : write_end();
    else
        write_step(next);
}

void EnvelopeUnit::key_off() {
    if (!key_down_) return;
    key_down_ = false;
    // From a sustain step the remaining steps before the end are still played; from a moving step
    // or the held last one the envelope goes straight to its end step. An ending already under way
    // is not restarted.
    switch (stage_) {
    case Stage::sustained: reached(); break;  // on to the step after the sustain step
    case Stage::step:
    case Stage::held_last: write_end(); break;
    case Stage::ending:
    case Stage::ended: break;
    }
}

LinePrograms line_programs(const Tone& tone, int line, int pitch, Rules rules, int velocity) {
    const int note = floor_div(pitch, 512);
    // Note 60 reads entry 31, 0x14 = 20. With a companion of 128 that gives 20 * 128 / 256 = 10,
    // so DCA rates rise by 10 and DCW levels drop by 10.
    const int curve = key_follow_curve[static_cast<std::size_t>(std::clamp(note - 29, 0, 60))];
    const int dca_gain = curve * tone[dca_key_follow_byte(line) + 1] / 256;  // the companion follows the value
    const int dcw_loss = curve * tone[dcw_key_follow_byte(line) + 1] / 256;
    const int floor = line_waves(tone, line).resonance() ? resonance_floor : 0;
    const bool cz1 = rules == Rules::cz1;

    LinePrograms programs;
    const auto program = [&](Module module) {
        EnvelopeProgram made;
        made.module = module;
        int end = tone[end_byte(line, module)];
        if (cz1) end &= 0x0F;  // the CZ-1's velocity nibble never hides the end
        made.end_reachable = end < steps;
        // An end byte of 9 is not reachable, yet still names step index 1, whose rate is used for
        // the fall after key-off. For a CZ-1 tone 0x35 means end 5 with sensitivity 3.
        made.end_step = end % steps;
        for (int step = 1; step <= steps; ++step) {
            const std::uint8_t rate = tone[rate_byte(line, module, step)];
            const std::uint8_t level = tone[level_byte(line, module, step)];
            made.steps[static_cast<std::size_t>(step - 1)] = {rate & value_bits, (rate & fall_bit) != 0, level & value_bits,
                                                              (level & sustain_bit) != 0};
        }
        made.end_rate = made.steps[static_cast<std::size_t>(made.end_step)].rate;
        return made;
    };
    const int sensitivity_shift = 4;
    const auto sensitivity = [&](Module module) { return cz1 ? tone[end_byte(line, module)] >> sensitivity_shift : 0; };

    programs.dca = program(Module::dca);
    for (EnvelopeStep& step : programs.dca.steps) step.rate = std::min(step.rate + dca_gain, 127);
    // end_rate was copied before the loop raised the steps' rates, so the gain is added here once,
    // under a lower cap than the steps have.
    programs.dca.end_rate = std::min(programs.dca.end_rate + dca_gain, 0x66);

    programs.dcw = program(Module::dcw);
    const int wave_scale = velocity_scale(sensitivity(Module::dcw), velocity);
    // The floor comes last, so neither key follow nor velocity takes a resonance wave below it.
    // Level 50 with a loss of 10 and a scale of 2065 becomes 40 * 2065 / 4096 = 20.
    for (EnvelopeStep& step : programs.dcw.steps) step.level = std::max(std::max(step.level - dcw_loss, 0) * wave_scale / unity, floor);
    programs.dcw.end_level = floor;

    programs.dco = program(Module::dco);
    if (note > 35)
        for (EnvelopeStep& step : programs.dco.steps) step.level = std::min(step.level, dco_cap(std::min(note, 112) - 36));

    // The nibble holds 15 minus the level, so 0 is full level. A nibble of 5 gives level 10 and,
    // at full velocity, a scale of 4096 * 10 / 15 = 2730.
    const int line_level = cz1 ? choices::full_line_level - (tone[dca_key_follow_byte(line)] >> 4) : choices::full_line_level;
    programs.amplitude_scale =
        unity * line_level / choices::full_line_level * velocity_scale(sensitivity(Module::dca), velocity) / unity;
    programs.pitch_scale = velocity_scale(sensitivity(Module::dco), velocity);
    return programs;
}

int chip_note(const Tone& tone, int midi_note) {
    // Keys outside 36-96 are folded back by octaves. MIDI note 69 becomes chip note 62, the A4
    // that tune counts from. The tone's octave is added after the folding, so results run from 17
    // to 101.
    int note = midi_note;
    while (note < 36) note += 12;
    while (note > 96) note -= 12;
    switch ((tone[line_byte] & octave_bits) >> octave_shift) {
    case 1: return note - 7 + 12;
    case 2: return note - 7 - 12;
    default: return note - 7;  // 0, and 3, which only system exclusive sets
    }
}

namespace {

// One voice of the chip: one line of a note.
class Voice {
public:
    Voice(const Tone& tone, int line, int pitch, const Playing& playing, int velocity)
        : waves_(line_waves(tone, line)), pitch_(pitch), a4_hz_(playing.a4_hz) {
        const LinePrograms programs = line_programs(tone, line, pitch, playing.rules, velocity);
        dca_ = EnvelopeUnit(programs.dca);
        dcw_ = EnvelopeUnit(programs.dcw);
        dco_ = EnvelopeUnit(programs.dco);
        amplitude_scale_ = programs.amplitude_scale;
        pitch_scale_ = programs.pitch_scale;
    }

    // This sample, then every value moves on.
    int sample(int vibrato, int extra_pitch) {
        const int pitch = pitch_ + ((dco_.value() >> 11) * pitch_scale_ >> 12) + vibrato + extra_pitch;
        // Tuning needs an exponential, so it is redone only when the pitch changes. tuned_pitch_
        // starts at INT_MIN to force it on the first sample.
        if (pitch != tuned_pitch_) tune(pitch);
        // Bits 20-30 are the place in the cycle and bit 31 tells odd cycles from even ones, so the
        // 32-bit wrap spans two cycles and keeps the two waves alternating.
        const int x = static_cast<int>((phase_ >> 20) & (positions - 1));
        const bool odd_cycle = (phase_ >> 31) != 0;
        const int code = odd_cycle && waves_.second_on ? waves_.second : waves_.first;
        const int a = tables_.amplitude[static_cast<std::size_t>(dca_.value() >> 16)] * amplitude_scale_ / unity;
        // The cosine runs from 0 to 4095, so half the amplitude is taken off to centre it: with a
        // = 8000 the peak is 7998 - 4000 = 3998. A silent wave keeps the constant -a / 2.
        int value = -a / 2;
        if (code != silent_code) {
            const int d = std::min(dcw_.value() >> 16, bend_limit_);
            const int gain = code == resonance_code ? window_gain(waves_.window, x) : unity;
            const std::int16_t out = tables_.cosine[static_cast<std::size_t>(bent_position(code, x, d))];
            value += static_cast<int>(static_cast<std::int64_t>(out) * gain * a >> 24);
        }
        phase_ += increment_;
        dca_.advance();
        dcw_.advance();
        dco_.advance();
        return value;
    }

    void key_off() {
        dca_.key_off();
        dcw_.key_off();
        dco_.key_off();
    }
    // The DCA alone decides; the DCW and DCO envelopes may still be moving when the voice is
    // dropped.
    bool free() const { return dca_.stage() == EnvelopeUnit::Stage::ended; }

private:
    void tune(int pitch) {
        tuned_pitch_ = pitch;
        const double hz = a4_hz_ * std::exp2((pitch / 512.0 - 62.0) / 12.0);
        // The phase's top bit alternates the waves: one cycle is 2^31.
        increment_ = static_cast<std::uint32_t>(std::min(hz * 2147483648.0 / chip_rate, 4294967295.0));
        bend_limit_ = bend_limit(hz);
    }

    // A reference member makes Voice unassignable. Note can still be moved within notes_ because
    // it keeps its voices in a vector, whose move leaves them where they are.
    const Tables& tables_ = tables();
    LineWaves waves_;
    int pitch_;
    double a4_hz_;
    EnvelopeUnit dca_, dcw_, dco_;
    int amplitude_scale_ = unity;
    int pitch_scale_ = unity;
    std::uint32_t phase_ = 0;
    int tuned_pitch_ = INT_MIN;
    std::uint32_t increment_ = 0;
    int bend_limit_ = 0;
};

enum class VibratoWave { none, triangle, saw_up, saw_down, square };

VibratoWave vibrato_wave(std::uint8_t code) {
    switch (code) {
    case 0x08: return VibratoWave::triangle;
    case 0x04: return VibratoWave::saw_up;
    case 0x20: return VibratoWave::saw_down;
    case 0x02: return VibratoWave::square;
    default: return VibratoWave::none;
    }
}

// The wave at 16-bit phase `phase`, -32768 to 32767.
int vibrato_value(VibratoWave wave, int phase) {
    switch (wave) {
    case VibratoWave::triangle:
        // Peaks at phase 16384, where 2 * phase would be 32768 and is cut to 32767, and reaches
        // -32768 at 49152.
        return std::min(32767, phase < 16384 ? 2 * phase : phase < 49152 ? 65536 - 2 * phase : 2 * phase - 131072);
    case VibratoWave::saw_up: return phase - 32768;
    case VibratoWave::saw_down: return 32767 - phase;
    case VibratoWave::square: return phase < 32768 ? 32767 : -32768;
    case VibratoWave::none: break;
    }
    return 0;
}

// The two bytes after the shown one, low byte first: 00 03 reads as 0x0300 = 768.
int companion(const Tone& tone, std::size_t shown_byte) { return tone[shown_byte + 1] | tone[shown_byte + 2] << 8; }

}  // namespace

// One key: its one or two voices, its vibrato and its modulation.
struct Performance::Note {
    Note(const Tone& tone, const Key& key, const Playing& playing) : up(key.up) {
        const int base = 512 * chip_note(tone, key.note);
        const int select = tone[line_byte] & line_select_bits;
        voices.emplace_back(tone, select == 1 ? 2 : 1, base, playing, key.velocity);
        if (select >= 2) {
            const int sign = (tone[detune_sign_byte] & 1) ? -1 : 1;
            const int detune = sign * (tone[detune_octave_note_byte] * 512 + tone[detune_fine_code_byte] * 2);
            voices.emplace_back(tone, select == 3 ? 2 : 1, base + detune, playing, key.velocity);
            // Read only when there are two voices, since modulation needs both. 0x38 sets ring and
            // noise together.
            const int modulation = tone[wave_low_byte(1)] & modulation_bits;
            ring = (modulation & 0x20) != 0;
            noise = modulation == 0x18 || modulation == 0x38;
        }
        wave = vibrato_wave(tone[vibrato_wave_byte]);
        delay = companion(tone, vibrato_delay_byte);
        rate = companion(tone, vibrato_rate_byte);
        depth = companion(tone, vibrato_depth_byte);
    }

    int sample() {
        // The first update falls on the 328th sample. With a delay of 3 the first three updates
        // only count and the fourth moves the phase; between updates the offset is held.
        if (++since_update == choices::vibrato_update_samples) {
            since_update = 0;
            if (wave != VibratoWave::none && ++updates > delay) {
                vibrato_phase = (vibrato_phase + rate) & 0xFFFF;
                vibrato = vibrato_value(wave, vibrato_phase) * depth / 32768;
            }
        }
        const int first = voices[0].sample(vibrato, 0);
        if (voices.size() == 1) return first;
        // A new coin is drawn every 8 samples, and heads lifts the second voice by 32 semitones
        // until the next draw.
        if (noise && noise_count++ % 8 == 0) noise_up = (xorshift(noise_state) & 1) != 0;
        const int second = voices[1].sample(vibrato, noise_up ? 32 * 512 : 0);
        return ring ? first + first * second / 4096 : first + second;
    }

    bool free() const {
        return std::all_of(voices.begin(), voices.end(), [](const Voice& voice) { return voice.free(); });
    }

    std::vector<Voice> voices;
    std::int64_t up;
    bool released = false;
    bool ring = false;
    bool noise = false;
    bool noise_up = false;
    std::uint32_t noise_state = choices::noise_seed;
    std::uint32_t noise_count = 0;
    VibratoWave wave = VibratoWave::none;
    int delay = 0, rate = 0, depth = 0;
    int since_update = 0;
    int updates = 0;
    int vibrato_phase = 0;
    int vibrato = 0;
};

Performance::Performance(const Tone& tone, std::vector<Key> keys, const Playing& playing)
    : tone_(tone), playing_(playing), keys_(std::move(keys)) {
    // Starting notes only looks at the next key in line, so keys must be in order of `down`. A
    // stable sort keeps keys of equal time in the order given.
    std::stable_sort(keys_.begin(), keys_.end(), [](const Key& a, const Key& b) { return a.down < b.down; });
    notes_.reserve(keys_.size());
}

Performance::~Performance() = default;
Performance::Performance(Performance&&) noexcept = default;
Performance& Performance::operator=(Performance&&) noexcept = default;

bool Performance::finished() const { return started_ == keys_.size() && notes_.empty(); }

std::int16_t Performance::next_sample() {
    while (started_ < keys_.size() && keys_[started_].down <= position_) notes_.emplace_back(tone_, keys_[started_++], playing_);
    std::int32_t sum = 0;
    for (Note& note : notes_) {
        // Checked before the sample is taken, so a key whose `up` is not after its `down` is
        // released before its first sample. The note sounds on until its DCA envelopes end.
        if (!note.released && position_ >= note.up) {
            note.released = true;
            for (Voice& voice : note.voices) voice.key_off();
        }
        sum += note.sample();
    }
    std::erase_if(notes_, [](const Note& note) { return note.free(); });
    ++position_;
    if (sum > INT16_MAX || sum < INT16_MIN) {
        ++clipped_;
        sum = std::clamp<std::int32_t>(sum, INT16_MIN, INT16_MAX);
    }
    if (!playing_.remove_dc) return static_cast<std::int16_t>(sum);
    // The output's coupling: y = x - x' + r y', r = 1 - 2 pi fc / fs, in 1/2^30.
    static constexpr std::int64_t pole =
        static_cast<std::int64_t>((1.0 - 2.0 * std::numbers::pi * choices::high_pass_hz / chip_rate) * (1 << 30));
    // Keeps 16 fractional bits so that slow decays are not lost to rounding. A jump between the
    // extremes of the input can give nearly twice the 16-bit range, hence the second clamp.
    high_pass_ = (static_cast<std::int64_t>(sum - previous_in_) << 16) + (high_pass_ * pole >> 30);
    previous_in_ = sum;
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(high_pass_ >> 16, INT16_MIN, INT16_MAX));
}

std::size_t Performance::render(std::span<std::int16_t> out) {
    std::size_t made = 0;
    // Stops early once every key has started and every note is free; the rest of `out` is left as
    // it was and the count tells how much was written.
    for (; made < out.size() && !finished(); ++made) out[made] = next_sample();
    return made;
}

std::vector<std::int16_t> render_all(Performance& performance, std::int64_t most_samples) {
    std::vector<std::int16_t> samples;
    constexpr std::size_t block = 4096;
    while (static_cast<std::int64_t>(samples.size()) < most_samples && !performance.finished()) {
        // Each block is cut to what is left of the limit, which alone ends the loop when a key is
        // held on a sustain step for a very long time. The second resize drops the samples render
        // did not make.
        const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(block, most_samples - static_cast<std::int64_t>(samples.size())));
        const std::size_t old = samples.size();
        samples.resize(old + want);
        samples.resize(old + performance.render(std::span(samples).subspan(old)));
    }
    return samples;
}

}  // namespace czlib::synth
