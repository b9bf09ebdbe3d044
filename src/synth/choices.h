#pragma once
// Every choice the engine makes where nothing public says what the
// instrument does. Each is one constant or one rule here, and the README's
// section on hearing tones lists them; the engine reads them from nowhere
// else.

#include <cstdint>

namespace czlib::synth::choices {

// The raised cosine out(y) is a real number: it is rounded to the nearest
// whole number (the chip's table is not public).
//   (rounding is done where the table is made, in engine.cpp's wave table)

// Vibrato: the firmware updates the pitch every 8.2 ms (one source says
// 24.6 ms): taken as 328 samples at 40 kHz.
inline constexpr int vibrato_update_samples = 328;
// The delay companion counts pitch updates before the vibrato starts; the
// 16-bit phase advances by the rate companion at each update; the wave,
// from -1 to +1, times the depth companion is the pitch offset in 1/512
// semitone (depth 99, 0x0300: 1.5 semitones each way). Each note has its
// own vibrato, starting at phase 0 at its note-on. Wave shapes: triangle
// rising from 0, saw up, saw down, square high first. A vibrato wave byte
// that is none of the four panel codes plays no vibrato.

// An end byte whose comparison can never be met (a CZ-101 family tone with a
// high nibble, or any end byte of 8 or more once read): the steps run to
// step 8, whose level is held until key-off; then the envelope falls at the
// rate of step (byte mod 8) + 1 as its end step.

// After key-off, a sustain step is not held again: only the first sustain
// step reached while the key is down holds (two sustain steps exist only by
// system exclusive).

// The DCO cap by note and key follow's note are the line's own note at
// note-on: the chip note with the octave, plus the detune for the second line.

// Modulation 0x10 (pitch modulation by the other line, only by system
// exclusive) plays as no modulation; 0x30 plays as ring (its pitch modulation
// left out).

// The line-1 mute bit (waveform word bit 2) is not played: line 1 sounds.

// Resonance windows 4-7 (only by system exclusive): 4 plays as a pulse (1
// over the first half of the cycle, 0 over the second), 5-7 as a double saw
// (falling from 1 to 0 over each half).

// Noise modulation draws its coin from a 32-bit xorshift generator seeded
// with this value at each note-on, so the same bytes give the same samples.
inline constexpr std::uint32_t noise_seed = 0x2545F491u;

// The CZ-1's line level (1-15) scales the line's amplitude by level / 15.
// The CZ-1's velocity nibbles (0-15), played only for a tone in the CZ-1's
// form: a key's velocity v (1-127) scales by 1 - s x (127 - v) / (15 x 127),
// for a sensitivity s, the amplitude (amplitude velocity), every DCW level
// before its floor (wave velocity) and the pitch the DCO envelope adds
// (pitch velocity). A sensitivity of 0 plays every velocity alike.
inline constexpr int full_line_level = 15;
inline constexpr int full_velocity_sensitivity = 15;

// The output stage (the DAC, its analog filter, the chorus of the CZ-1, 3000
// and 5000) is not modelled: the summed voices are clipped to 16 bits, then
// one first-order high-pass at 10 Hz removes the constant offset, and the
// result is clipped to 16 bits again.
inline constexpr double high_pass_hz = 10.0;

// Tuning: A4 (chip note 62) is what the user sets, 440 Hz unless told; the
// instrument's own centre (about 442 Hz) is not settled.
inline constexpr double default_a4_hz = 440.0;

// The CZ-230S's voices are not documented: taken as the CZ-101's 8.

}  // namespace czlib::synth::choices
