#pragma once
// Errors: none; whatever the bytes hold, a tone plays (the chip reads them
// without checks).
//
// The sound engine: a deterministic integer model of the CZ family's sound
// chip and of what the firmware writes into it for a note. Tone bytes and
// keys in, 16-bit samples at the chip's 40 kHz out; no I/O and no state
// outside the objects, so a performance can render on any thread. Where
// nothing public settles what the instrument does, synth/choices.h holds the
// choice.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/tone.h"
#include "params/byte_map.h"

namespace czlib::synth {

inline constexpr int chip_rate = 40000;  // samples a second

// Whose rules a tone plays by: the CZ-1's (end bytes masked to their low
// nibble, line levels and velocities played) or the CZ-101 family's (the
// whole end byte compared; no line level, no velocity).
enum class Rules : std::uint8_t { cz1, cz101 };

// The chip's building blocks, each as the sound page gives it.

// out(y): the raised cosine 0-4095 at bent position y (0-2047).
int cosine_wave(int y);
// The bent position y of position x (0-2047) for wave code 0-7 at DCW amount d (0-1024).
int bent_position(int code, int x, int d);
// A resonance window's gain at unbent position x, 0-4096 (4096 = 1).
int window_gain(int window, int x);
// The DCA amplitude of index i = value div 2^16 (0-508).
int amplitude(int index);
// The bend the chip allows at f Hz.
int bend_limit(double hz);

// One step of an envelope as the firmware writes it into the chip.
struct EnvelopeStep {
    int rate = 0;          // 0-127
    bool falls = false;    // the rate byte's bit 7
    int level = 0;         // 0-127
    bool sustain = false;  // the level byte's bit 7
};

// What the firmware writes into one envelope unit for one note: the steps
// with key follow, caps and floors applied.
struct EnvelopeProgram {
    Module module = Module::dca;
    std::array<EnvelopeStep, byte_map::steps> steps{};
    int end_step = 0;            // E: steps 0 to E - 1 run (0-7)
    bool end_reachable = true;   // false: the end byte's comparison is never met
    int end_rate = 0;            // the rate of the fall at the end step
    int end_level = 0;           // where it falls to: 0, or 7 for a DCW with resonance
};

// The unit's value for level `level` (0-127) of `module`.
std::int32_t level_value(Module module, int level);
// How far a unit moves in one sample at rate `rate` (0-127).
std::int32_t rate_step(int rate);

// One envelope unit driven by the firmware's rules for a note.
class EnvelopeUnit {
public:
    enum class Stage : std::uint8_t { step, sustained, held_last, ending, ended };

    EnvelopeUnit() = default;
    // Note-on: the value at 0, the first step (or the end step) written.
    explicit EnvelopeUnit(const EnvelopeProgram& program);
    // One sample: the value moves toward the target, then the next step is
    // written once the target is reached.
    void advance();
    void key_off();
    std::int32_t value() const { return value_; }
    Stage stage() const { return stage_; }
    int step() const { return step_; }  // 0-7: the step being run or held

private:
    void write(int rate, bool falls, int level);
    void write_step(int step);
    void write_end();
    void reached();

    EnvelopeProgram program_{};
    std::int32_t value_ = 0;
    std::int32_t target_ = 0;
    std::int32_t delta_ = 0;
    bool falling_ = false;
    bool key_down_ = true;
    Stage stage_ = Stage::ended;
    int step_ = 0;
};

// What the firmware writes for line `line` (1 or 2) of `tone` for a voice
// whose pitch at note-on is `pitch` (in 1/512 semitone: 512 x chip note,
// plus the detune for a detuned line), at velocity `velocity`.
struct LinePrograms {
    EnvelopeProgram dca, dcw, dco;
    int amplitude_scale = 4096;  // of the amplitude, in 1/4096: line level and velocity
    int pitch_scale = 4096;      // of the pitch the DCO envelope adds, in 1/4096: velocity
};
LinePrograms line_programs(const Tone& tone, int line, int pitch, Rules rules, int velocity);

// A key pressed: MIDI note, velocity, and the samples (at 40 kHz, from the
// start of the performance) at which it goes down and comes up.
struct Key {
    int note = 60;
    int velocity = 100;
    std::int64_t down = 0;
    std::int64_t up = 0;
};

struct Playing {
    double a4_hz = 440.0;  // the tuning of A4 (chip note 62)
    Rules rules = Rules::cz1;
    bool remove_dc = true;  // false: the chip's summed voices as they are, without the output's high-pass
};

// The chip note the firmware plays for MIDI note `note` and the tone's octave.
int chip_note(const Tone& tone, int midi_note);

// Keys played on one tone, rendered block by block as far as asked.
class Performance {
public:
    Performance(const Tone& tone, std::vector<Key> keys, const Playing& playing);
    ~Performance();
    Performance(Performance&&) noexcept;
    Performance& operator=(Performance&&) noexcept;

    // Fills `out` with the next samples; returns how many, fewer than asked
    // only once finished().
    std::size_t render(std::span<std::int16_t> out);
    // Every key has come up and every voice has died away.
    bool finished() const;
    // Samples rendered so far.
    std::int64_t position() const { return position_; }
    // Samples where the summed voices passed 16 bits and were clipped.
    std::int64_t clipped() const { return clipped_; }

    struct Note;

private:
    std::int16_t next_sample();

    Tone tone_;
    Playing playing_;
    std::vector<Key> keys_;
    std::vector<Note> notes_;  // one per key, started at its down sample
    std::size_t started_ = 0;  // keys_ (sorted by down) started so far
    std::int64_t position_ = 0;
    std::int64_t clipped_ = 0;
    std::int32_t previous_in_ = 0;
    std::int64_t high_pass_ = 0;  // the high-pass's output in 1/65536
};

// The whole of a performance at 40 kHz: until it is finished, and never
// more than `most_samples`.
std::vector<std::int16_t> render_all(Performance& performance, std::int64_t most_samples);

}  // namespace czlib::synth
