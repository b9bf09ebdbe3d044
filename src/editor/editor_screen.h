#pragma once
// The editor's screen drawn from its model, for any size from 80 x 24 up:
// the items in rows 1-13, the envelopes of the line shown as graphs in the
// rows a terminal has beyond those and the three bottom rows (status,
// message or question, help). The graphs grow with the terminal.

#include "core/canvas.h"
#include "core/screen_buffer.h"
#include "editor/editor_model.h"

namespace czlib {

struct EditorFrame {
    Canvas canvas;
    Position cursor;
};

// The smallest screen the editor draws on.
inline constexpr int editor_columns = 80;
inline constexpr int editor_rows = 24;

// The screen for `model` in `columns` x `rows` (at least 80 x 24), with
// code page 437 glyphs when `glyphs`, otherwise plain ASCII.
EditorFrame draw_editor(const EditorModel& model, int columns, int rows, bool glyphs);

// The help row at the bottom.
inline constexpr char editor_help_text[] =
    "j k h l move   + - Left Right change   Tab line   u undo   ? all keys   q quit";

}  // namespace czlib
