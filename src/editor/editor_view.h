#pragma once
// The editor on a console: draws the model after every key, feeds it the
// keys and the clock, sends the tones it schedules, and carries out what it
// asks for through the actions it is given. The view holds no logic of its
// own beyond that loop.

#include <functional>
#include <optional>

#include "core/console.h"
#include "editor/editor_model.h"

namespace czlib {

// The world beyond the screen. Each may throw Error; the editor then shows
// the message and goes on with the tone unchanged.
struct EditorActions {
    // Lets the instrument play `tone` (its edit buffer), or this computer.
    std::function<void(const Tone& tone)> hear;
    // Writes `tone` into record `record`, which holds `stored` as far as the
    // editor knows, or into a new record when none, after the bank's backup;
    // returns the record written.
    std::function<RecordIndex(const Tone& tone, std::optional<RecordIndex> record, const Tone& stored)> write;
    // Stores `tone` into memory `location` (0-63) and names it there; returns
    // what the editor adds to say of it (a tone kept), or nothing.
    std::function<std::string(const Tone& tone, int location)> send_to_memory;
    // Cuts off the sound of this computer at once, before each key is taken.
    std::function<void()> hush = {};
};

// Runs the editor until the user leaves. Throws what the console throws on
// a signal or a lost terminal; nothing is written then.
void run_editor(Console& console, EditorModel& model, const EditorActions& actions);

// Draws the model on the console at the console's view size.
void show_editor(Console& console, const EditorModel& model);

}  // namespace czlib
