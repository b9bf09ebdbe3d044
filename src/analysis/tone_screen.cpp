#include "analysis/tone_screen.h"

#include <array>
#include <string>
#include <string_view>

#include "analysis/envelope.h"
#include "core/console.h"
#include "params/tables.h"

namespace czlib {

namespace {

const char* line_select_text(std::uint8_t byte) {
    constexpr std::array<const char*, 4> texts{"1", "2", "1+1'", "1+2'"};
    return texts[byte & 0x03];
}

const char* octave_text(std::uint8_t byte) {
    switch (byte & 0x0C) {
    case 0x00: return "+0";
    case 0x04: return "+1";
    case 0x08: return "-1";
    default: return "";
    }
}

const char* modulation_text(std::uint8_t byte) {
    switch (byte & 0x38) {
    case 0x00: return "No Modulation";
    case 0x18: return "Noise Modulation";
    case 0x20: return "Ring Modulation";
    default: return "";
    }
}

const char* vibrato_wave_text(std::uint8_t byte) {
    switch (byte) {
    case 0x08: return "1";
    case 0x04: return "2";
    case 0x20: return "3";
    case 0x02: return "4";
    default: return "";
    }
}

// The waveforms 6-8 share one code in the first byte; bits 6-7 of the
// second byte tell them apart.
const char* high_waveform_text(std::uint8_t second) {
    switch (second & 0xC0) {
    case 0x40: return "6";
    case 0x80: return "7";
    case 0xC0: return "8";
    default: return "";
    }
}

const char* first_waveform_text(std::uint8_t a, std::uint8_t b) {
    switch (a & 0xE0) {
    case 0x00: return "1";
    case 0x20: return "2";
    case 0x40: return "3";
    case 0x80: return "4";
    case 0xA0: return "5";
    case 0xC0: return high_waveform_text(b);
    default: return "";
    }
}

const char* second_waveform_text(std::uint8_t a, std::uint8_t b) {
    if ((a & 0x02) == 0) return "0";
    switch (a & 0x1C) {
    case 0x00: return "1";
    case 0x04: return "2";
    case 0x08: return "3";
    case 0x10: return "4";
    case 0x14: return "5";
    case 0x18: return high_waveform_text(b);
    default: return "";
    }
}

std::int16_t level(std::uint8_t byte) { return static_cast<std::int16_t>(15 - byte / 16); }

int low_nibble(std::uint8_t byte) { return byte & 0x0F; }
int high_nibble(std::uint8_t byte) { return byte / 16; }

struct EnvelopeColumn {
    std::size_t first;
    int column;
    EnvelopeKind kind;
};

constexpr std::array<EnvelopeColumn, 6> envelope_columns{{
    {55, 1, EnvelopeKind::pitch},
    {38, 15, EnvelopeKind::wave},
    {21, 29, EnvelopeKind::amplitude},
    {112, 43, EnvelopeKind::pitch},
    {95, 57, EnvelopeKind::wave},
    {78, 71, EnvelopeKind::amplitude},
}};

}  // namespace

void show_waveform(Console& console, std::size_t first, std::size_t second, const Tone& tone) {
    std::uint8_t a = tone[first];
    std::uint8_t b = tone[second];
    console.print("First=");
    console.print(first_waveform_text(a, b));
    console.print(" Second=");
    console.print(second_waveform_text(a, b));
}

void show_tone(Console& console, const Tone& tone) {
    console.clear_screen();
    console.print("Tone Name: ");
    auto name = tone_name(tone);
    console.print_glyphs(std::string_view(reinterpret_cast<const char*>(name.data()), name.size()));

    console.print("\n\nLine Select: ");
    console.print(line_select_text(tone[0]));
    console.move_to(23, 3);
    console.print("Octave: ");
    console.print(octave_text(tone[0]));
    console.move_to(39, 3);
    console.print("Modulation: ");
    console.print(modulation_text(tone[15]));

    console.print("\nDetune: ");
    console.print(tone[1] == 0 ? "(+)" : "(-)");
    console.printf(" Octave=%d Note=%d Fine=%d", tone[3] / 12, tone[3] % 12, detune_fine_shown(tone[2]));
    console.move_to(39, 4);
    console.print("Vibrato: Wave=");
    console.print(vibrato_wave_text(tone[4]));
    console.printf(" Delay=%d Rate=%d Depth=%d\n", tone[5], tone[8], tone[11]);

    // Oscillator 1 follows the vibrato line, so a vibrato line that wraps
    // moves it down a row; oscillator 2 stands at fixed places.
    console.print("\nDCO 1 Waveform: ");
    show_waveform(console, 14, 15, tone);
    console.printf("\nDCW 1 Key Follow: %d\n", low_nibble(tone[18]));
    console.printf("DCA 1 Key Follow: %d\n", low_nibble(tone[16]));
    console.printf("DCA 1 Level: %d\n", level(tone[16]));
    console.printf("Velocity 1: Amp=%d Wave=%d Pitch=%d", high_nibble(tone[20]), high_nibble(tone[37]),
                   high_nibble(tone[54]));

    console.move_to(39, 6);
    console.print("DCO 2 Waveform: ");
    show_waveform(console, 71, 72, tone);
    console.move_to(39, 7);
    console.printf("DCW 2 Key Follow: %d", low_nibble(tone[75]));
    console.move_to(39, 8);
    console.printf("DCA 2 Key Follow: %d", low_nibble(tone[73]));
    console.move_to(39, 9);
    console.printf("DCA 2 Level: %d", level(tone[73]));
    console.move_to(39, 10);
    console.printf("Velocity 2: Amp=%d Wave=%d Pitch=%d\n", high_nibble(tone[77]), high_nibble(tone[94]),
                   high_nibble(tone[111]));

    console.print("\nDCO 1 Env:    DCW 1 Env:    DCA 1 Env:    DCO 2 Env:    DCW 2 Env:");
    console.print("    DCA 2 Env:");
    for (const auto& envelope : envelope_columns)
        show_envelope(console, envelope.first, tone, envelope.column, envelope.kind);

    (void)console.read_key();
}

}  // namespace czlib
