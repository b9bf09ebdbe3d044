/*
 * Computes where the captions and value fields stand on screen, once for each of the two lines.
 * build_layout writes each row through a RowBuilder, whose running column moves past whatever was
 * added, so a row is a chain of text and field calls, with at() for places that must line up.
 * editor_layout builds both results on its first call and hands out references to them.
 */
#include "editor/editor_layout.h"

namespace czlib {

namespace {

// Lays out one row: captions and fields one after the other from column 1.
class RowBuilder {
public:
    RowBuilder(EditorLayout& layout, int row, int line) : layout_(layout), row_(row), line_(line) {}

    RowBuilder& text(const std::string& caption) {
        layout_.captions.push_back({row_, column_, caption});
        column_ += static_cast<int>(caption.size());
        return *this;
    }
    RowBuilder& at(int column) {
        column_ = column;
        return *this;
    }
    // A field for the item `id`.
    RowBuilder& field(const ItemId& id, int width) {
        // The value starts one cell in and the column moves on by width + 2, which leaves a
        // bracket cell on each side: after "Name" the column is 5, so the 16-cell name field
        // starts at 6 and the column becomes 23.
        layout_.fields.push_back({&item_of(id), row_, column_ + 1, width});
        column_ += width + 2;
        return *this;
    }
    // A field for an item of the line shown.
    RowBuilder& line_field(Field field, Module module, int width) {
        return this->field({.field = field, .line = line_, .module = module}, width);
    }
    RowBuilder& line_field(Field field, int width) { return line_field(field, Module::dco, width); }

private:
    EditorLayout& layout_;
    int row_;
    int line_;
    int column_ = 1;
};

EditorLayout build_layout(int line) {
    EditorLayout layout;
    RowBuilder(layout, 1, line).text("Name").field({.field = Field::name}, 16).at(27).text("Line")
        .field({.field = Field::line_select}, 4).text(" Octave").field({.field = Field::octave}, 2).text(" Modulation")
        .field({.field = Field::modulation, .line = 1}, 5);
    RowBuilder(layout, 2, line).text("Detune  Sign").field({.field = Field::detune_sign}, 1).text(" Octave")
        .field({.field = Field::detune_octave}, 1).text(" Note").field({.field = Field::detune_note}, 2).text(" Fine")
        .field({.field = Field::detune_fine}, 2);
    RowBuilder(layout, 3, line).text("Vibrato Wave").field({.field = Field::vibrato_wave}, 1).text(" Delay")
        .field({.field = Field::vibrato_delay}, 2).text(" Rate").field({.field = Field::vibrato_rate}, 2).text(" Depth")
        .field({.field = Field::vibrato_depth}, 2);
    const std::string l = std::to_string(line);
    const std::string other = line == 1 ? "2" : "1";
    RowBuilder(layout, 5, line).text("LINE " + l + "  Waveform").line_field(Field::first_wave, 1)
        .line_field(Field::second_wave, 1).text(" Key Follow DCW").line_field(Field::key_follow, Module::dcw, 1)
        .text(" DCA").line_field(Field::key_follow, Module::dca, 1).text(" Level").line_field(Field::line_level, 2)
        .at(67).text("(Tab: line " + other + ")");
    RowBuilder(layout, 6, line).text("        Velocity Amp").line_field(Field::velocity, Module::dca, 2).text(" Wave")
        .line_field(Field::velocity, Module::dcw, 2).text(" Pitch").line_field(Field::velocity, Module::dco, 2);
    RowBuilder header(layout, 7, line);
    header.text("Envelope   Step");
    // A step takes four columns, two for digits and two for brackets. The number of step 1 lands
    // in column 18, over the right cell of its field in columns 17-18.
    for (int step = 1; step <= 8; ++step) header.at(17 + 4 * (step - 1)).text(" " + std::to_string(step));
    header.at(49).text("   Sus End");
    struct Envelope {
        const char* name;
        Module module;
    };
    int row = 8;
    for (Envelope envelope : {Envelope{"DCO pitch", Module::dco}, Envelope{"DCW wave", Module::dcw},
                              Envelope{"DCA amp", Module::dca}}) {
        // Two rows for each of three envelopes, from row 8 on, end at row 13, which
        // layout_last_row must match.
        for (bool rates : {true, false}) {
            RowBuilder builder(layout, row++, line);
            builder.text(rates ? envelope.name : "").at(11).text(rates ? "Rate" : "Level");
            for (int step = 1; step <= 8; ++step)
                builder.at(16 + 4 * (step - 1))
                    .field({.field = rates ? Field::rate : Field::level, .line = line, .module = envelope.module, .step = step}, 2);
            // Sustain and end belong to the whole envelope, so they stand once, on its rate row.
            if (rates)
                builder.at(50).line_field(Field::sustain, envelope.module, 4).line_field(Field::end, envelope.module, 1);
        }
    }
    return layout;
}

}  // namespace

const EditorLayout& editor_layout(int line) {
    static const EditorLayout layouts[2] = {build_layout(1), build_layout(2)};
    return layouts[line == 2 ? 1 : 0];
}

}  // namespace czlib
