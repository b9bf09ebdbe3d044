#include "editor/editor_layout.h"

#include <stdexcept>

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
    // A field for the item `script`, where an L stands for the line shown.
    RowBuilder& field(std::string script, int width) {
        for (char& c : script)
            if (c == 'L') c = static_cast<char>('0' + line_);
        const Item* item = find_item(script);
        if (!item) throw std::logic_error("the editor lays out an item that does not exist: " + script);
        layout_.fields.push_back({item, row_, column_ + 1, width});
        column_ += width + 2;
        return *this;
    }

private:
    EditorLayout& layout_;
    int row_;
    int line_;
    int column_ = 1;
};

EditorLayout build_layout(int line) {
    EditorLayout layout;
    RowBuilder(layout, 1, line).text("Name").field("name", 16).at(27).text("Line").field("line", 4).text(" Octave")
        .field("octave", 2).text(" Modulation").field("mod1", 5);
    RowBuilder(layout, 2, line).text("Detune  Sign").field("detune.sign", 1).text(" Octave").field("detune.octave", 1)
        .text(" Note").field("detune.note", 2).text(" Fine").field("detune.fine", 2);
    RowBuilder(layout, 3, line).text("Vibrato Wave").field("vibrato.wave", 1).text(" Delay").field("vibrato.delay", 2)
        .text(" Rate").field("vibrato.rate", 2).text(" Depth").field("vibrato.depth", 2);
    const std::string l = std::to_string(line);
    const std::string other = line == 1 ? "2" : "1";
    RowBuilder(layout, 5, line).text("LINE " + l + "  Waveform").field("dcoL.wave1", 1).field("dcoL.wave2", 1)
        .text(" Key Follow DCW").field("dcwL.keyfollow", 1).text(" DCA").field("dcaL.keyfollow", 1)
        .text(" Level").field("dcaL.level", 2).at(67).text("(Tab: line " + other + ")");
    RowBuilder(layout, 6, line).text("        Velocity Amp").field("velocityL.amp", 2).text(" Wave")
        .field("velocityL.wave", 2).text(" Pitch").field("velocityL.pitch", 2);
    RowBuilder header(layout, 7, line);
    header.text("Envelope   Step");
    for (int step = 1; step <= 8; ++step) header.at(17 + 4 * (step - 1)).text(" " + std::to_string(step));
    header.at(49).text("   Sus End");
    struct Envelope {
        const char* name;
        const char* module;
    };
    int row = 8;
    for (Envelope envelope : {Envelope{"DCO pitch", "dcoL"}, Envelope{"DCW wave", "dcwL"}, Envelope{"DCA amp", "dcaL"}}) {
        const std::string module = envelope.module;
        for (bool rates : {true, false}) {
            RowBuilder builder(layout, row++, line);
            builder.text(rates ? envelope.name : "").at(11).text(rates ? "Rate" : "Level");
            for (int step = 1; step <= 8; ++step)
                builder.at(16 + 4 * (step - 1)).field(module + (rates ? ".rate" : ".level") + std::to_string(step), 2);
            if (rates) builder.at(50).field(module + ".sustain", 4).field(module + ".end", 1);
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
