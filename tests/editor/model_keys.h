#pragma once
// Moving the editor's cursor the way a person reading the screen does.

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "editor/editor_model.h"

namespace czlib::testing {

// Presses h or l until the cursor is on the field of `script` in the line shown.
inline void move_cursor_to(EditorModel& model, std::string_view script, Clock::time_point now) {
    const auto& fields = model.layout().fields;
    auto target = std::find_if(fields.begin(), fields.end(), [&](const FieldPlace& f) { return f.item->script == script; });
    ASSERT_NE(target, fields.end()) << script;
    const std::size_t index = static_cast<std::size_t>(target - fields.begin());
    while (model.cursor_index() != index) model.press(Key{model.cursor_index() < index ? 'l' : 'h'}, now);
}

}  // namespace czlib::testing
