#pragma once
// Errors: none of its own; the model touches no file or port, and its caller reports their failures.
// The tone editor's logic without a screen: the tone being edited and the
// tone as it was, the cursor on the items of the layout, the whole session's
// undo history, the questions it asks, and when each change goes to the
// instrument's edit buffer. Keys and clock values come in; what the screen
// shows and what the caller is to do (write, send, leave) come out. Files
// and MIDI are the caller's: nothing here touches either.

#include <optional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/key_source.h"
#include "core/models.h"
#include "core/numbering.h"
#include "core/tone.h"
#include "editor/editor_layout.h"
#include "editor/send_scheduler.h"

namespace czlib {

struct EditorSetup {
    Tone tone{};
    std::optional<RecordIndex> record;  // the record the tone came from, which w writes
    std::string origin;                 // where it came from, for the title: "record 12", "memory 3 (A3)"
    NameTable names{};                  // the instrument's memory names, for s
    bool send = true;                   // changes go to the edit buffer
    cz::Model instrument = cz::Model::cz1;  // the model s sends to: its memories and their numbers
    // s asks before it overwrites a memory: the tone there is not kept (the
    // one rule, commands/keep_replaced.h).
    bool overwrite_asks = true;
};

// What the caller is to do after a key.
struct EditorRequest {
    enum class Kind { none, write_record, write_new_record, send_to_memory, play, leave };
    Kind kind = Kind::none;
    int memory = 0;  // send_to_memory: the location pp (on the CZ-1 the memory 0-63)
};

// The keys, as the help screen lists them.
namespace editor_keys {
inline constexpr int redo = 0x12;    // Ctrl-R
inline constexpr int escape = 0x1B;
inline constexpr int tab = '\t';
}  // namespace editor_keys

class EditorModel {
public:
    explicit EditorModel(EditorSetup setup);

    // Takes one key pressed at `now`.
    EditorRequest press(Key key, Clock::time_point now);
    // Ctrl-C: with changes not written, asks what q asks and returns true;
    // false (the run is to end) when nothing is unwritten or the question is
    // already open, so that a second Ctrl-C ends it.
    bool ask_before_interrupt();

    // The caller's answers to the requests.
    void written(RecordIndex record);          // the tone is now record `record`
    // The tone is in the memory at `location`, named; `kept` what the send
    // added to say ("; its tone ... is kept as record 71").
    void sent_to_memory(int location, const std::string& kept = {});
    void failed(const std::string& message);   // a request did not succeed; nothing changed

    // The tone as edited, the tone as it was, and the one on screen (the
    // tone as it was while comparing).
    const Tone& tone() const { return history_[undo_index_]; }
    const Tone& original() const { return original_; }
    // The tone as its record holds it, as far as the editor knows: as read,
    // or as last written.
    const Tone& stored() const { return stored_; }
    const Tone& shown() const { return comparing_ ? original_ : tone(); }

    bool dirty() const { return tone() != stored_; }
    bool comparing() const { return comparing_; }
    int line() const { return line_; }
    const EditorLayout& layout() const { return editor_layout(line_); }
    const FieldPlace& current() const { return layout().fields[cursor_]; }
    std::size_t cursor_index() const { return cursor_; }
    bool help_shown() const { return help_; }
    // The model s sends to.
    const cz::ModelInfo& instrument() const { return *instrument_; }
    const std::optional<RecordIndex>& record() const { return record_; }
    const std::string& origin() const { return origin_; }
    // Whether the model s sends to lacks the item at `field` (a CZ-101 has
    // no velocity or line level): shown as "--" and never changed.
    bool instrument_lacks(const FieldPlace& field) const;

    // The question or the typed entry on the message row, when one is open.
    std::string prompt() const;
    // The last notice: what a key did or why it was refused.
    // Puts `text` on the message row until the next key.
    void say(std::string text);
    const std::string& message() const { return message_; }

    SendScheduler& sender() { return sender_; }
    const SendScheduler& sender() const { return sender_; }

private:
    enum class Entry { none, number, name, memory, overwrite, leave };

    EditorRequest press_editing(Key key);
    EditorRequest press_entry(Key key);
    void move_vertically(int direction);
    void move_across(int direction);
    void step_value(int amount);
    void set_value(const Value& value);
    bool refuse_while_comparing();
    bool refuse_missing_field();
    void apply(const Tone& edited);
    void undo(int direction);
    void hear_shown();
    // The name table's entry for the memory at `location`.
    int name_entry_of(int location) const;

    Tone original_;
    Tone stored_;  // as the file or memory it came from holds it
    std::optional<RecordIndex> record_;
    std::string origin_;
    NameTable names_;
    bool overwrite_asks_ = true;
    const cz::ModelInfo* instrument_;
    std::vector<Tone> history_;
    std::vector<std::size_t> history_cursor_;  // the field each state was made at
    std::vector<int> history_line_;
    std::size_t undo_index_ = 0;
    std::size_t cursor_ = 0;
    int line_ = 1;
    bool comparing_ = false;
    bool help_ = false;
    Entry entry_ = Entry::none;
    std::string typed_;
    int memory_ = 0;  // the location s is to send to
    std::string message_;
    SendScheduler sender_;
};

// The help screen's lines, one key each, for the editor of a tone sent to `instrument`.
std::vector<std::string> editor_key_help(const cz::ModelInfo& instrument);

}  // namespace czlib
