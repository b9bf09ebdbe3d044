#include "editor/editor_view.h"

#include <csignal>

#include "core/errors.h"
#include "editor/editor_screen.h"

namespace czlib {

void show_editor(Console& console, const EditorModel& model) {
    const Position size = console.view_size();
    EditorFrame frame = draw_editor(model, size.column, size.row, console.draws_glyphs());
    console.show_view(frame.canvas, frame.cursor);
}

namespace {

// Sends the tone the scheduler has due, if any; true when it sent one.
bool send_due(Console& console, EditorModel& model, const EditorActions& actions) {
    std::optional<Tone> due = model.sender().take_due(Clock::now());
    if (!due) return false;
    show_editor(console, model);  // "sending"
    try {
        actions.hear(*due);
        model.sender().finished(true);
    } catch (const Error& failure) {
        model.sender().finished(false, failure.what());
    }
    return true;
}

// Does what the model asked for; false when the editor is to end.
bool carry_out(EditorModel& model, const EditorRequest& request, const EditorActions& actions) {
    using Kind = EditorRequest::Kind;
    try {
        switch (request.kind) {
        case Kind::none: return true;
        case Kind::leave: return false;
        case Kind::play:
            if (actions.hear) actions.hear(model.shown());
            return true;
        case Kind::write_record: model.written(actions.write(model.tone(), model.record(), model.stored())); return true;
        case Kind::write_new_record: model.written(actions.write(model.tone(), std::nullopt, model.stored())); return true;
        case Kind::send_to_memory:
            model.sent_to_memory(request.memory, actions.send_to_memory(model.tone(), request.memory));
            return true;
        }
    } catch (const Error& failure) {
        model.failed(failure.what());
    }
    return true;
}

// The next key, once one is waiting; nothing when a send was due or the wait
// ended without one.
std::optional<Key> next_key(Console& console, EditorModel& model, const EditorActions& actions) {
    if (!console.key_waiting()) {
        if (send_due(console, model, actions)) return std::nullopt;
        std::optional<Clock::time_point> wake = model.sender().wake_at();
        console.wait_for_key_or({}, poll_timeout_until(wake));
        if (!console.key_waiting()) return std::nullopt;
    }
    return console.read_key();
}

}  // namespace

void run_editor(Console& console, EditorModel& model, const EditorActions& actions) {
    for (;;) {
        show_editor(console, model);
        std::optional<Key> key;
        try {
            key = next_key(console, model, actions);
        } catch (const Interrupted& interrupted) {
            // Ctrl-C with changes not written asks first, as q does.
            if (interrupted.signal_number == SIGINT && model.ask_before_interrupt()) continue;
            throw;
        }
        if (!key) continue;
        if (actions.hush) actions.hush();
        const EditorRequest request = model.press(*key, Clock::now());
        if (!carry_out(model, request, actions)) return;
    }
}

}  // namespace czlib
