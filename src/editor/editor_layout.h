#pragma once
// Where the editor shows each item: the captions and the value fields of the
// top of the screen for the line being edited, in rows 1-13, the same in
// every terminal size. The envelope graph, the status, message and help rows
// take the rest of the screen below.

#include <string>
#include <vector>

#include "params/items.h"

namespace czlib {

struct Caption {
    int row;
    int column;
    std::string text;
};

// An item's value on screen: drawn from `column` in `width` cells, with a
// cell free on each side for the brackets that mark the cursor.
struct FieldPlace {
    const Item* item;
    int row;
    int column;
    int width;
};

struct EditorLayout {
    std::vector<Caption> captions;
    std::vector<FieldPlace> fields;  // in reading order: row by row, left to right
};

// The last row the fields use; the graph starts two rows below it.
inline constexpr int layout_last_row = 13;

// The captions and fields with line `line` (1 or 2) as the line shown.
const EditorLayout& editor_layout(int line);

}  // namespace czlib
