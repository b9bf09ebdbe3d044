/*
 * Turns the editor's model into one frame: a canvas of character cells and the place of the
 * cursor. draw_editor fixes the three bottom rows first, fills the space above them with either
 * the help or the fields and graphs, and then settles what the status and message rows say. The
 * model is only read. Fields, graphs and notes take the tone from shown(), so while comparing they
 * present the tone as it was.
 */
#include "editor/editor_screen.h"

#include <algorithm>
#include <string>

#include "editor/envelope_graph.h"
#include "params/items.h"
#include "params/text.h"

namespace czlib {

namespace {

// A name comes back without padding, and a value that cannot be shown fills its field with
// question marks. Anything else is padded to the field's width but never cut, so draw_fields must
// allow for a text wider than its field.
std::string value_text(const Tone& tone, const FieldPlace& field) {
    const Item& item = *field.item;
    Reading reading = decode(tone, item);
    if (item.field == Field::name) return reading.value.name;
    if (!reading.shown) return std::string(static_cast<std::size_t>(field.width), '?');
    std::string text = format_number(item, reading.value.number);
    const int named = reading.value.number - item.low;
    const bool has_text = named >= 0 && named < static_cast<int>(item.value_texts.size());
    // Numbers stand right-aligned in their column, names of values from the left.
    if (has_text) text.resize(std::max<std::size_t>(text.size(), static_cast<std::size_t>(field.width)), ' ');
    // Named values were already widened above, so this pads numbers alone: "7" in a field of width
    // 2 becomes " 7".
    if (static_cast<int>(text.size()) < field.width)
        text.insert(0, static_cast<std::size_t>(field.width) - text.size(), ' ');
    return text;
}

void draw_fields(Canvas& canvas, const EditorModel& model) {
    const EditorLayout& layout = model.layout();
    for (const Caption& caption : layout.captions) canvas.put(caption.column, caption.row, caption.text);
    const Tone& tone = model.shown();
    for (std::size_t i = 0; i < layout.fields.size(); ++i) {
        const FieldPlace& field = layout.fields[i];
        const bool lacking = model.instrument_lacks(field);
        std::string text = lacking ? std::string(static_cast<std::size_t>(field.width), '-') : value_text(tone, field);
        // A value longer than its field (one the panel cannot set) keeps its right edge.
        const int start = field.column + std::min(0, field.width - static_cast<int>(text.size()));
        canvas.put(start, field.row, text);
        const bool reachable = decode(tone, *field.item).reachable;
        if (i == model.cursor_index()) {
            // The opening bracket goes by start so that it clears an overlong value: three
            // characters in a field of width 2 at column 10 start at 9, and the brackets land on 8
            // and 12. The closing one takes the cell of the '!', which field_note then puts into
            // words.
            canvas.put(start - 1, field.row, static_cast<unsigned char>('['));
            canvas.put(field.column + field.width, field.row, static_cast<unsigned char>(']'));
        } else if (!reachable && !lacking) {
            canvas.put(field.column + field.width, field.row, static_cast<unsigned char>('!'));
        }
    }
}

void draw_graphs(Canvas& canvas, const EditorModel& model, int top, int bottom, bool glyphs) {
    const int gap = 2;
    // At 80 columns each graph is (80 - 4) / 3 = 25 wide, and they start at columns 1, 28 and 55.
    const int width = (canvas.columns() - 2 * gap) / 3;
    const Module modules[] = {Module::dco, Module::dcw, Module::dca};
    for (int i = 0; i < 3; ++i)
        draw_envelope_graph(canvas, GraphBox{1 + i * (width + gap), top, width, bottom - top + 1}, model.shown(),
                            model.line(), modules[i], glyphs);
}

void draw_help(Canvas& canvas, const EditorModel& model, int top) {
    canvas.put(1, top, "The keys of the editor (any key returns):");
    int row = top + 2;
    for (const std::string& line : editor_key_help(model.instrument())) canvas.put(3, row++, line);
}

// What the field under the cursor is, where its mark needs saying.
std::string field_note(const EditorModel& model) {
    const FieldPlace& field = model.current();
    // Tested before reachability, because a lacking item shows dashes whatever its bytes hold.
    if (model.instrument_lacks(field))
        return "--: the " + std::string(model.instrument().name) + " has no " + running_label(*field.item) + " (a setting of the CZ-1 alone)";
    if (!decode(model.shown(), *field.item).reachable)
        return "!: more than the panel sets, as the bytes hold it; + or - brings it back";
    return {};
}

std::string status_text(const EditorModel& model) {
    std::string text = "Editing " + model.origin();
    if (model.dirty()) text += ", changed";
    if (model.comparing()) text += "   COMPARING with the tone as it was";
    return text;
}

}  // namespace

EditorFrame draw_editor(const EditorModel& model, int columns, int rows, bool glyphs) {
    columns = std::max(columns, editor_columns);
    rows = std::max(rows, editor_rows);
    EditorFrame frame{Canvas(columns, rows), {1, 1}};
    Canvas& canvas = frame.canvas;
    const int status_row = rows - 2, message_row = rows - 1, help_row = rows;
    if (model.help_shown()) {
        draw_help(canvas, model, 2);
    } else {
        draw_fields(canvas, model);
        draw_graphs(canvas, model, layout_last_row + 2, status_row - 1, glyphs);
    }
    const std::string prompt = model.prompt();
    // A notice given while a question holds the message row stands on the status row for that key.
    const bool notice_over_status = !prompt.empty() && !model.message().empty();
    canvas.put(1, status_row, notice_over_status ? model.message() : status_text(model));
    // "Sound: " has 7 characters, so starting 6 cells and the text's length before the last column
    // ends it exactly there: "sent" on 80 columns covers 70 to 80.
    if (const std::string sound = model.sender().status(); !sound.empty() && !notice_over_status)
        canvas.put(columns - 6 - static_cast<int>(sound.size()), status_row, "Sound: " + sound);
    // A question comes before a notice, and a notice before the note on the current field.
    canvas.put(1, message_row, prompt.empty() ? (model.message().empty() ? field_note(model) : model.message()) : prompt);
    canvas.put(1, help_row, editor_help_text);
    const FieldPlace& field = model.current();
    // The question starts at column 1, so the cursor stands just after its last character, held at
    // the last column.
    frame.cursor = prompt.empty() ? Position{field.column, field.row}
                                  : Position{std::min(columns, static_cast<int>(prompt.size()) + 1), message_row};
    return frame;
}

}  // namespace czlib
