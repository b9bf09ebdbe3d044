// decode agrees with the analysis screen: for tones made on the panel and
// for tones of any bytes at all, every item reads as choice 3 shows it.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "analysis/envelope.h"
#include "analysis/tone_screen.h"
#include "params/items.h"
#include "params/tones.h"
#include "support/screen_console.h"

namespace czlib {
namespace {

using testing::apply_edit;
using testing::initial_tone;

using Fields = std::map<std::string, std::string>;

// Where the analysis screen shows an item above the envelopes: after a label
// in the left half of a row (columns 1-38) or the right half.
struct Spot {
    int row;
    bool right_half;
    const char* label;
    const char* script;
};

constexpr Spot spots[] = {
    {3, false, "Line Select:", "line"},
    {3, false, "Octave:", "octave"},
    {3, true, "Modulation:", "mod1"},
    {4, false, "Detune: (", "detune.sign"},
    {4, false, "Octave=", "detune.octave"},
    {4, false, "Note=", "detune.note"},
    {4, false, "Fine=", "detune.fine"},
    {4, true, "Vibrato: Wave=", "vibrato.wave"},
    {4, true, "Delay=", "vibrato.delay"},
    {4, true, "Rate=", "vibrato.rate"},
    {4, true, "Depth=", "vibrato.depth"},
    {6, false, "DCO 1 Waveform: First=", "dco1.wave1"},
    {6, false, "Second=", "dco1.wave2"},
    {6, true, "DCO 2 Waveform: First=", "dco2.wave1"},
    {6, true, "Second=", "dco2.wave2"},
    {7, false, "DCW 1 Key Follow:", "dcw1.keyfollow"},
    {7, true, "DCW 2 Key Follow:", "dcw2.keyfollow"},
    {8, false, "DCA 1 Key Follow:", "dca1.keyfollow"},
    {8, true, "DCA 2 Key Follow:", "dca2.keyfollow"},
    {9, false, "DCA 1 Level:", "dca1.level"},
    {9, true, "DCA 2 Level:", "dca2.level"},
    {10, false, "Velocity 1: Amp=", "velocity1.amp"},
    {10, false, "Wave=", "velocity1.wave"},
    {10, false, "Pitch=", "velocity1.pitch"},
    {10, true, "Velocity 2: Amp=", "velocity2.amp"},
    {10, true, "Wave=", "velocity2.wave"},
    {10, true, "Pitch=", "velocity2.pitch"},
};

// The text after `label` up to the next space or ")"; the modulation runs
// to the end. A label ending in ":" is followed by one space.
std::string value_after(const std::string& half, std::string_view label, bool to_end) {
    std::size_t at = half.find(label);
    EXPECT_NE(at, std::string::npos) << label << " in " << half;
    if (at == std::string::npos) return "?";
    std::size_t start = at + label.size();
    if (label.back() == ':' && start < half.size()) ++start;
    std::string value = half.substr(std::min(start, half.size()));
    if (to_end) return value.erase(value.find_last_not_of(' ') + 1);
    return value.substr(0, value.find_first_of(" )"));
}

// The values the analysis screen shows above the envelopes, by script name.
Fields screen_fields(const Tone& tone) {
    ScreenConsole console;
    console.type("x");
    show_tone(console, tone);
    Fields fields;
    std::string name_row = console.row(1);
    EXPECT_EQ(name_row.substr(0, 10), "Tone Name:");
    fields["name"] = name_row.size() > 11 ? name_row.substr(11) : "";
    for (const Spot& spot : spots) {
        std::string row = console.row(spot.row);
        std::string half = spot.right_half ? row.substr(std::min<std::size_t>(38, row.size())) : row.substr(0, 38);
        fields[spot.script] = value_after(half, spot.label, spot.script == std::string_view("mod1"));
    }
    return fields;
}

// The text the analysis screen gives a reading above the envelopes.
std::string screen_text(const Item& item, const Reading& reading) {
    if (!reading.shown) return "";
    int number = reading.value.number;
    switch (item.field) {
    case Field::octave: return number == 0 ? "+0" : format_number(item, number);
    case Field::modulation: return std::array{"No Modulation", "Ring Modulation", "Noise Modulation"}[number];
    case Field::name: {
        std::string name = reading.value.name;
        return name.erase(name.find_last_not_of(' ') + 1);
    }
    default: return format_number(item, number);
    }
}

struct EnvelopeOnScreen {
    std::map<int, int> rates, levels;  // by step 1-8
    int sustain_mask = 0;              // bit i: "SUS" on step i + 1
    int end = 0;                       // the step marked "END", 0 for none
};

// A printed envelope value: two digits at least, negative ones after a "0".
int shown_number(std::string text) {
    if (text.size() > 1 && text[0] == '0') text.erase(0, 1);
    return std::stoi(text);
}

EnvelopeOnScreen screen_envelope(const Tone& tone, const Item& item) {
    constexpr std::array<std::pair<std::size_t, EnvelopeKind>, 3> columns{
        {{55, EnvelopeKind::pitch}, {38, EnvelopeKind::wave}, {21, EnvelopeKind::amplitude}}};
    auto [first, kind] = columns[static_cast<std::size_t>(item.module)];
    ScreenConsole console;
    show_envelope(console, first + (item.line == 2 ? testing::line2 : 0), tone, 1, kind);
    EnvelopeOnScreen shown;
    for (int step = 1; step <= 8; ++step) {
        std::istringstream row(console.row(envelope_first_row + step - 1));
        std::string rate, level, marks;
        row >> rate >> level >> marks;
        EXPECT_TRUE(marks == "" || marks == "SUS" || marks == "END" || marks == "SUSEND") << marks;
        shown.rates[step] = shown_number(rate);
        shown.levels[step] = shown_number(level);
        if (marks.starts_with("SUS")) shown.sustain_mask |= 1 << (step - 1);
        if (marks.ends_with("END")) shown.end = step;
    }
    return shown;
}

void expect_envelope_agrees(const EnvelopeOnScreen& shown, const Tone& tone, const Item& item) {
    Reading reading = decode(tone, item);
    switch (item.field) {
    case Field::rate: EXPECT_EQ(reading.value.number, shown.rates.at(item.step)) << item.script; break;
    case Field::level: EXPECT_EQ(reading.value.number, shown.levels.at(item.step)) << item.script; break;
    case Field::sustain:
        if (reading.shown)
            EXPECT_EQ(reading.value.number == 0 ? 0 : 1 << (reading.value.number - 1), shown.sustain_mask)
                << item.script;
        else
            EXPECT_EQ(reading.raw, shown.sustain_mask) << item.script;
        break;
    default: EXPECT_EQ(reading.shown ? reading.value.number : 0, shown.end) << item.script; break;
    }
}

void expect_agreement(const Tone& tone) {
    Fields fields = screen_fields(tone);
    std::map<std::pair<int, Module>, EnvelopeOnScreen> envelopes;
    bool printable_name =
        std::all_of(tone.begin() + name_offset, tone.end(), [](std::uint8_t c) { return c >= 0x20 && c < 0x7F; });
    for (const Item& item : items()) {
        Reading reading = decode(tone, item);
        bool envelope = item.field == Field::rate || item.field == Field::level || item.field == Field::sustain ||
                        item.field == Field::end;
        if (envelope) {
            auto key = std::pair{item.line, item.module};
            if (!envelopes.contains(key)) envelopes[key] = screen_envelope(tone, item);
            expect_envelope_agrees(envelopes[key], tone, item);
        } else if (item.field != Field::name || printable_name) {
            EXPECT_EQ(screen_text(item, reading), fields[item.script]) << item.script;
        }
    }
}

// Tones made by random edits, some of their bytes then overwritten at
// random, and tones of random bytes. The vibrato values are kept short
// enough that the vibrato line stays on its row.
Tone random_tone(std::mt19937& random, bool made_on_panel) {
    std::uniform_int_distribution<int> byte(0, 255);
    Tone tone = initial_tone();
    if (made_on_panel) {
        auto all = items();
        for (int edit = 0; edit < 60; ++edit) {
            const Item& item = all[std::uniform_int_distribution<std::size_t>(0, all.size() - 2)(random)];
            (void)encode(tone, item, Value{std::uniform_int_distribution<int>(item.low, item.high)(random), {}});
        }
        for (int corrupt = std::uniform_int_distribution<int>(0, 4)(random); corrupt > 0; --corrupt)
            tone[std::uniform_int_distribution<std::size_t>(0, tone_size - 1)(random)] =
                static_cast<std::uint8_t>(byte(random));
    } else {
        for (auto& b : tone) b = static_cast<std::uint8_t>(byte(random));
    }
    // One vibrato value keeps three digits, the others two and one.
    std::array<std::size_t, 3> vibrato{5, 8, 11};
    std::shuffle(vibrato.begin(), vibrato.end(), random);
    tone[vibrato[1]] %= 100;
    tone[vibrato[2]] %= 10;
    return tone;
}

TEST(AnalysisAgreement, EveryItemReadsAsTheAnalysisScreenShowsIt) {
    expect_agreement(Tone{});
    expect_agreement(initial_tone());
    std::mt19937 random(1234);
    for (int n = 0; n < 150; ++n) {
        expect_agreement(random_tone(random, true));
        expect_agreement(random_tone(random, false));
    }
}

}  // namespace
}  // namespace czlib
