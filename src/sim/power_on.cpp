// What the simulated CZ-1 holds at power-on: tones, each made from the
// instrument's initial tone the way a player makes one on the panel, and
// operation memories, with the values drawn from a small deterministic
// generator so that every run holds the same.

#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "params/byte_map.h"
#include "params/items.h"
#include "params/tables.h"
#include "sim/sim_cz1.h"

namespace czlib {

namespace {

constexpr const char* tone_characters[] = {"WARM", "BRIGHT", "SOFT", "HARD", "DARK", "GLASS", "WIDE", "THIN"};
constexpr const char* tone_families[] = {"BRASS", "STRING", "PIANO", "ORGAN", "BELLS", "BASS", "CHOIR", "LEAD"};

class Dice {
public:
    explicit Dice(std::uint32_t seed) : state_(seed * 2654435761u + 1) {}
    // A value 0..count-1.
    int below(int count) {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<std::uint8_t>(state_ >> 24) % count;
    }

private:
    std::uint32_t state_;
};

// Sets an item as the panel does; the generator only asks for what the panel takes.
void set(Tone& tone, const ItemId& id, int number) {
    if (!encode(tone, item_of(id), Value{number, {}}).ok) throw std::logic_error("the panel refuses a generated value");
}

// A line's waveforms as the panel sets them: a first wave, perhaps a
// second, at most one of the two a resonance wave (6-8).
void generate_waveforms(Tone& tone, int line, Dice& dice) {
    bool second = dice.below(2) == 1;
    int resonance = dice.below(second ? 4 : 3);  // 0 none, 1 the first wave, 2 the second (or none)
    int resonance_wave = dice.below(3) + 6;
    auto wave = [&](bool is_resonance) { return is_resonance ? resonance_wave : dice.below(5) + 1; };
    set(tone, {.field = Field::first_wave, .line = line}, wave(resonance == 1));
    if (second) set(tone, {.field = Field::second_wave, .line = line}, wave(resonance == 2));
}

void generate_key_follow(Tone& tone, int line, Dice& dice) {
    int dca = dice.below(10), dcw = dice.below(10), level = dice.below(15) + 1;
    set(tone, {.field = Field::key_follow, .line = line, .module = Module::dca}, dca);
    set(tone, {.field = Field::key_follow, .line = line, .module = Module::dcw}, dcw);
    set(tone, {.field = Field::line_level, .line = line}, level);
}

// An envelope as the panel leaves it: an end step 2-8, levels and rates
// before it (the fall flags follow), at most one sustain step before the
// end. From the end step on, every step rests at rate 50 and level 0 as at
// power-on, with the end step's rate flagged falling as the instrument's
// own tones have it.
void generate_envelope(Tone& tone, int line, Module module, Dice& dice) {
    auto id = [&](Field field, int step = 0) { return ItemId{.field = field, .line = line, .module = module, .step = step}; };
    int end = dice.below(7) + 2;
    set(tone, id(Field::end), end);
    set(tone, {.field = Field::velocity, .line = line, .module = module}, dice.below(16));
    int sustain = dice.below(end + 2) + 1;  // a step before the end, or (from the end on) none
    set(tone, id(Field::sustain), sustain < end ? sustain : 0);
    for (int step = 1; step <= byte_map::steps; ++step) {
        if (step >= end) {
            std::uint8_t rest = envelope_rate_byte(module, 50);
            tone[byte_map::rate_byte(line, module, step)] = step == end ? rest | byte_map::fall_bit : rest;
            tone[byte_map::level_byte(line, module, step)] = 0;
            continue;
        }
        int level = dice.below(100);
        set(tone, id(Field::level, step), level);
        set(tone, id(Field::rate, step), dice.below(100));
    }
}

}  // namespace

Tone SimCz1::generated_tone(int location) {
    Dice dice(static_cast<std::uint32_t>(location));
    Tone tone = instrument_initial_tone();
    int line_select = dice.below(4);
    set(tone, {.field = Field::line_select}, line_select);
    set(tone, {.field = Field::octave}, std::array{0, 1, -1}[static_cast<std::size_t>(dice.below(3))]);
    set(tone, {.field = Field::detune_sign}, dice.below(2));
    set(tone, {.field = Field::detune_fine}, dice.below(61));
    set(tone, {.field = Field::detune_octave}, dice.below(4));
    set(tone, {.field = Field::detune_note}, dice.below(12));
    set(tone, {.field = Field::vibrato_wave}, dice.below(4) + 1);
    set(tone, {.field = Field::vibrato_delay}, dice.below(100));
    set(tone, {.field = Field::vibrato_rate}, dice.below(100));
    set(tone, {.field = Field::vibrato_depth}, dice.below(100));

    generate_waveforms(tone, 1, dice);
    generate_waveforms(tone, 2, dice);
    // Modulation only in the two-line modes 1+1' and 1+2': none, noise or ring.
    if (line_select >= 2) set(tone, {.field = Field::modulation, .line = 1}, std::array{0, 2, 1}[static_cast<std::size_t>(dice.below(3))]);
    generate_key_follow(tone, 1, dice);
    generate_key_follow(tone, 2, dice);
    for (int line : {1, 2})
        for (Module module : {Module::dca, Module::dcw, Module::dco}) generate_envelope(tone, line, module, dice);

    // "BRIGHT STRING 10": distinct for every location, and 16 characters exactly.
    char name[name_length + 1];
    std::snprintf(name, sizeof name, "%-6s %-6s %02u", tone_characters[location % 8], tone_families[location / 8 % 8],
                  static_cast<unsigned>(location % memory_locations + 1) % 100u);
    if (!encode(tone, item_of({.field = Field::name}), Value{0, std::string(name, name_length)}).ok)
        throw std::logic_error("the panel refuses a generated name");
    return tone;
}

Tone SimCz1::generated_tone(const cz::ModelInfo& model, int location) {
    Tone tone = generated_tone(location);
    if (!model.names) std::fill(tone.begin() + name_offset, tone.end(), ' ');
    return tone;
}

OperationMemory SimCz1::generated_operation_memory(int location) {
    Dice dice(static_cast<std::uint32_t>(location) + 1000);
    OperationMemory memory{};
    memory[0] = static_cast<std::uint8_t>(location % 3);  // normal, tone mix, key split
    for (std::size_t i : {1u, 3u, 5u, 7u}) memory[i] = static_cast<std::uint8_t>(dice.below(100));
    memory[2] = static_cast<std::uint8_t>(dice.below(2));
    memory[4] = static_cast<std::uint8_t>(dice.below(13));
    memory[6] = static_cast<std::uint8_t>(dice.below(13));
    memory[8] = static_cast<std::uint8_t>(dice.below(16));
    memory[9] = static_cast<std::uint8_t>(dice.below(2) | dice.below(2) << 4);
    memory[11] = static_cast<std::uint8_t>(location);  // the tone it plays
    return memory;
}

}  // namespace czlib
