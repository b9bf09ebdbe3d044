#include "analysis/tone_screen.h"

#include <cctype>
#include <string>
#include <string_view>

#include "analysis/envelope.h"
#include "core/console.h"
#include "core/screen_buffer.h"
#include "params/items.h"
#include "ui/console_routines.h"

namespace czlib {

namespace {

// The screen prints the panel reading of each item (params/items.h), with
// the panel's value texts (line select, detune sign, octave, modulation)
// set in its own frame. Where the bits mean no panel value it prints nothing after the
// label; a value the panel cannot reach is printed as it comes, unmarked:
// the screen shows what the bytes hold.

std::string number_text(const Tone& tone, const ItemId& id) {
    Reading reading = decode(tone, id);
    return reading.shown ? std::to_string(reading.value.number) : std::string();
}

int number(const Tone& tone, const ItemId& id) { return decode(tone, id).value.number; }

// The value as the panel names it (params/items.h), or nothing where the
// bits mean no panel value.
std::string panel_text(const Tone& tone, const ItemId& id) {
    const Reading reading = decode(tone, id);
    return reading.shown ? format_number(item_of(id), reading.value.number) : std::string();
}

std::string octave_text(const Tone& tone) {
    const ItemId id{.field = Field::octave};
    const Reading octave = decode(tone, id);
    if (!octave.shown) return "";
    return octave.value.number == 0 ? "+0" : format_number(item_of(id), octave.value.number);  // the 0 signed too
}

// "Ring Modulation" for the panel's "ring"; its "none" is "No Modulation".
std::string modulation_text(const Tone& tone) {
    const ItemId id{.field = Field::modulation, .line = 1};
    const Reading modulation = decode(tone, id);
    if (!modulation.shown) return "";
    if (modulation.value.number == item_of(id).low) return "No Modulation";
    std::string kind = format_number(item_of(id), modulation.value.number);
    kind[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(kind[0])));
    return kind + " Modulation";
}

// "First=... Second=..." for the oscillator of line `line`.
void show_waveform(Console& console, const Tone& tone, int line) {
    console.print("First=");
    console.print(number_text(tone, {.field = Field::first_wave, .line = line}));
    console.print(" Second=");
    console.print(number_text(tone, {.field = Field::second_wave, .line = line}));
}

int key_follow(const Tone& tone, int line, Module module) {
    return number(tone, {.field = Field::key_follow, .line = line, .module = module});
}

int level(const Tone& tone, int line) { return number(tone, {.field = Field::line_level, .line = line}); }

int velocity(const Tone& tone, int line, Module module) {
    return number(tone, {.field = Field::velocity, .line = line, .module = module});
}

// Where the right half of the upper rows begins.
constexpr int right_half = 39;

// "Vibrato: Wave=... Delay=... Rate=... Depth=...". Three values of three
// digits would pass column 80; then, and only then, Delay and Depth are
// shortened to Del and Dep.
std::string vibrato_text(const Tone& tone) {
    const std::string wave = number_text(tone, {.field = Field::vibrato_wave});
    const std::string delay = std::to_string(number(tone, {.field = Field::vibrato_delay}));
    const std::string rate = std::to_string(number(tone, {.field = Field::vibrato_rate}));
    const std::string depth = std::to_string(number(tone, {.field = Field::vibrato_depth}));
    const std::string text = "Vibrato: Wave=" + wave + " Delay=" + delay + " Rate=" + rate + " Depth=" + depth;
    if (text.size() <= static_cast<std::size_t>(ScreenBuffer::columns + 1 - right_half)) return text;
    return "Vibrato: Wave=" + wave + " Del=" + delay + " Rate=" + rate + " Dep=" + depth;
}

}  // namespace

void show_tone(Console& console, const Tone& tone) {
    console.clear_screen();
    console.print("Tone Name: ");
    auto name = tone_name(tone);
    console.print_glyphs(std::string_view(reinterpret_cast<const char*>(name.data()), name.size()));

    console.print("\n\nLine Select: ");
    console.print(panel_text(tone, {.field = Field::line_select}));
    console.move_to(23, 3);
    console.print("Octave: ");
    console.print(octave_text(tone));
    console.move_to(39, 3);
    console.print("Modulation: ");
    console.print(modulation_text(tone));

    console.print("\nDetune: ");
    console.print("(" + panel_text(tone, {.field = Field::detune_sign}) + ")");
    console.printf(" Octave=%d Note=%d Fine=%d", number(tone, {.field = Field::detune_octave}),
                   number(tone, {.field = Field::detune_note}), number(tone, {.field = Field::detune_fine}));
    console.move_to(right_half, 4);
    console.print(vibrato_text(tone));

    // Placed, not reached by line ends: a vibrato line that ends at column 80
    // has moved the cursor on already.
    console.move_to(1, 6);
    console.print("DCO 1 Waveform: ");
    show_waveform(console, tone, 1);
    console.printf("\nDCW 1 Key Follow: %d\n", key_follow(tone, 1, Module::dcw));
    console.printf("DCA 1 Key Follow: %d\n", key_follow(tone, 1, Module::dca));
    console.printf("DCA 1 Level: %d\n", level(tone, 1));
    console.printf("Velocity 1: Amp=%d Wave=%d Pitch=%d", velocity(tone, 1, Module::dca), velocity(tone, 1, Module::dcw),
                   velocity(tone, 1, Module::dco));

    console.move_to(39, 6);
    console.print("DCO 2 Waveform: ");
    show_waveform(console, tone, 2);
    console.move_to(39, 7);
    console.printf("DCW 2 Key Follow: %d", key_follow(tone, 2, Module::dcw));
    console.move_to(39, 8);
    console.printf("DCA 2 Key Follow: %d", key_follow(tone, 2, Module::dca));
    console.move_to(39, 9);
    console.printf("DCA 2 Level: %d", level(tone, 2));
    console.move_to(39, 10);
    console.printf("Velocity 2: Amp=%d Wave=%d Pitch=%d\n", velocity(tone, 2, Module::dca), velocity(tone, 2, Module::dcw),
                   velocity(tone, 2, Module::dco));

    console.print("\nDCO 1 Env:    DCW 1 Env:    DCA 1 Env:    DCO 2 Env:    DCW 2 Env:");
    console.print("    DCA 2 Env:");
    for (const auto& envelope : envelope_columns)
        show_envelope(console, tone, envelope.line, envelope.module, envelope.column);

    press_any_key(console);
}

}  // namespace czlib
