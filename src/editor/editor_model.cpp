/*
 * Turns key presses into edits of a tone, messages and requests. press hands a key to press_entry
 * while something is being typed or asked, otherwise to press_editing; what the model does not do
 * itself, such as writing a record, goes back to the caller as an EditorRequest, and the outcome
 * comes in through written, sent_to_memory or failed. An edit is made on a copy, checked by encode
 * and added by apply to three parallel histories that undo walks. Whenever the tone shown may have
 * changed, hear_shown offers it to the sender.
 */
#include "editor/editor_model.h"

#include <algorithm>
#include <cctype>

#include "core/printable.h"
#include "params/cz101_tone.h"
#include "params/text.h"

namespace czlib {

namespace {

// Limits a typed value and a typed memory alike; a bank letter counts as one of the three
// characters.
constexpr std::size_t most_digits = 3;

bool is_digit(Key key) { return key.code >= '0' && key.code <= '9'; }

}  // namespace

std::vector<std::string> editor_key_help(const cz::ModelInfo& instrument) {
    std::vector<std::string> lines = {
        "Up Down, k j     move to the row above or below",
        "h l              move to the item on the left or right",
        "+ -, Right Left  change the value by one",
        "PgUp PgDn        change the value by ten",
        "0-9 then Enter   type a value (Esc: leave it as it was)",
        "Enter            on the name: type a new name",
        "Tab              show the other line",
        "u, Ctrl-R        undo, redo (the whole session)",
        "c                compare with the tone as it was, and back",
        "m                sending to the edit buffer on or off",
        "p                play the tone now",
        "w                write into the record it came from",
        "W                write into a new record",
        "s                send to a memory of the " + std::string(instrument.name),
        "q                leave (asks when changes are not written)",
        "?                this list; any key returns",
    };
    lines.push_back("!                after a value: more than the panel sets; + - bring it back");
    if (instrument.tone_form != cz::ToneForm::named)
        lines.push_back("--               a setting of the CZ-1 alone: the " + std::string(instrument.name) + " has none");
    return lines;
}

EditorModel::EditorModel(EditorSetup setup)
    : original_(setup.tone),
      stored_(setup.tone),
      record_(setup.record),
      origin_(std::move(setup.origin)),
      names_(setup.names),
      overwrite_asks_(setup.overwrite_asks),
      instrument_(&cz::model_info(setup.instrument)),
      history_{setup.tone},
      history_cursor_{0},
      history_line_{1},
      sender_(setup.send) {
    hear_shown();  // the tone opened is the one to hear first
}

// The old message goes before the key is handled, so a message lasts until the next key. The key
// that closes the help does nothing else: q there does not leave.
EditorRequest EditorModel::press(Key key, Clock::time_point now) {
    sender_.key_pressed(now);
    message_.clear();
    if (help_) {
        help_ = false;
        return {};
    }
    if (entry_ != Entry::none) return press_entry(key);
    return press_editing(key);
}

// Handles a key while no entry is open. An empty request means that the caller has nothing to do.
EditorRequest EditorModel::press_editing(Key key) {
    using Kind = EditorRequest::Kind;
    switch (key.code) {
    case Key::up: case 'k': move_vertically(-1); return {};
    case Key::down: case 'j': move_vertically(1); return {};
    case 'h': move_across(-1); return {};
    case 'l': move_across(1); return {};
    case Key::right: case '+': step_value(1); return {};
    case Key::left: case '-': step_value(-1); return {};
    case Key::page_up: step_value(10); return {};
    case Key::page_down: step_value(-10); return {};
    case editor_keys::tab:
        // Swaps 1 and 2. The cursor index stays, since both layouts have the same fields in the
        // same order.
        line_ = 3 - line_;
        return {};
    case Key::enter:
        // The comparison is tested last, so its refusal is said on the name field alone; Enter on
        // another field does nothing. Typing starts from the present name, not from an empty one.
        if (current().item->field == Field::name && !refuse_while_comparing()) {
            entry_ = Entry::name;
            typed_ = printable_name(tone());
        }
        return {};
    case 'u': undo(-1); return {};
    case editor_keys::redo: undo(1); return {};
    case 'c':
        // Flips what is shown and leaves the history alone, so the edit is still there on return.
        comparing_ = !comparing_;
        message_ = comparing_ ? "Comparing: the tone as it was (c: back to the edit)" : "Back to the edited tone";
        hear_shown();
        return {};
    case 'm':
        sender_.set_on(!sender_.on());
        message_ = sender_.on() ? "Sending to the edit buffer on" : "Sending to the edit buffer off";
        if (sender_.on()) hear_shown();
        return {};
    case 'w':
        if (!record_) {
            message_ = "This tone has no record yet: W writes it into a new one";
            return {};
        }
        return {Kind::write_record};
    case 'W': return {Kind::write_new_record};
    case 'p': return {Kind::play};
    case 's':
        entry_ = Entry::memory;
        typed_.clear();
        return {};
    case 'q':
        if (!dirty()) return {Kind::leave};
        entry_ = Entry::leave;
        return {};
    case '?': help_ = true; return {};
    default: break;
    }
    // The digit that opens the entry is also its first character. Both refusals come before the
    // entry opens, so nobody types a value that could not be set.
    if (is_digit(key) && current().item->field != Field::name) {
        if (refuse_while_comparing() || refuse_missing_field()) return {};
        entry_ = Entry::number;
        typed_ = std::string(1, static_cast<char>(key.code));
        return {};
    }
    message_ = "? shows every key";
    return {};
}

// True when it has just put the question about leaving, and drops anything half typed. False when
// nothing is unwritten or the question is already open, so a second interrupt is not held back by
// the same question.
bool EditorModel::ask_before_interrupt() {
    if (!dirty() || entry_ == Entry::leave) return false;
    entry_ = Entry::leave;
    typed_.clear();
    return true;
}

// The order matters: Escape ends every kind of entry, then the two yes/no questions take any key
// as an answer, and only then do editing keys and characters count. The kind of entry is copied
// first because close resets it.
EditorRequest EditorModel::press_entry(Key key) {
    const Entry entry = entry_;
    auto close = [&] {
        entry_ = Entry::none;
        typed_.clear();
    };
    if (key.code == editor_keys::escape) {
        close();
        return {};
    }
    switch (entry) {
    case Entry::leave:
        close();
        // Only y or Y is a yes; any other key keeps the editor open and is not carried out as a
        // command.
        if (key.code == 'y' || key.code == 'Y') return {EditorRequest::Kind::leave};
        message_ = "Still editing";
        return {};
    case Entry::overwrite:
        close();
        if (key.code == 'y' || key.code == 'Y') return {EditorRequest::Kind::send_to_memory, memory_};
        message_ = "Nothing sent";
        return {};
    default: break;
    }
    if (key.code == Key::backspace) {
        if (!typed_.empty()) typed_.pop_back();
        // Deleting the last character of a number or memory gives the entry up. A name may become
        // empty and stays open for typing.
        if (typed_.empty() && entry != Entry::name) close();
        return {};
    }
    if (key.code == Key::enter) {
        // Copied before close, which clears typed_.
        std::string text = typed_;
        close();
        if (entry == Entry::memory) {
            // Read as the model's panel numbers its memories (the CZ-1's 1-64).
            auto named = cz::named_location(*instrument_, text);
            auto* location = std::get_if<cz::NamedLocation>(&named);
            // A text that names no location and one that names a location other than a memory are
            // refused alike.
            if (!location || location->use != cz::LocationUse::memory) {
                message_ = "The memories are " + cz::memory_range(*instrument_, "-") + ": nothing sent";
                return {};
            }
            // Kept in a member because the overwrite question is answered by a later key; prompt
            // and the y branch both read it.
            memory_ = location->location;
            if (!overwrite_asks_) return {EditorRequest::Kind::send_to_memory, memory_};
            entry_ = Entry::overwrite;
            return {};
        }
        Parsed parsed = parse_value(*current().item, text);
        if (!parsed.ok)
            message_ = parsed.reason;
        else
            set_value(parsed.value);
        return {};
    }
    if (entry == Entry::name) {
        // Keys without a character are sorted out before their code is tested as one. Command
        // letters such as q are plain text here.
        if (!key.has_character() || !is_printable(key.code)) return {};
        // Letters are stored as capitals.
        if (typed_.size() < name_length)
            typed_ += static_cast<char>(std::toupper(key.code));
        else
            message_ = full_name_text;  // said, so a full name does not swallow letters unseen
        return {};
    }
    if (is_digit(key)) {
        // A further digit is dropped without a message: 1234 leaves 123.
        if (typed_.size() < most_digits) typed_ += static_cast<char>(key.code);
        return {};
    }
    // A memory's bank letter, as its panel prints it ("D8" on a CZ-5000, "B1" on the CZ-1).
    const int upper = key.has_character() ? std::toupper(key.code) : 0;
    // Here h is a bank letter, not a move to the left; d then 8 gives "D8". A letter past H falls
    // through and ends the entry.
    if (entry == Entry::memory && upper >= 'A' && upper <= 'H') {
        if (typed_.size() < most_digits) typed_ += static_cast<char>(upper);
        return {};
    }
    // Any other key ends a typed number unused and does what it does.
    close();
    return press_editing(key);
}

std::string EditorModel::prompt() const {
    switch (entry_) {
    case Entry::none: return {};
    case Entry::number:
        return "Set " + current().item->label + " (" + range_text(*current().item) + ") to: " + typed_;
    case Entry::name: return "New name (Enter sets it, Esc keeps the old): " + typed_;
    case Entry::memory:
        return "Send to which memory of the " + std::string(instrument_->name) + " (" + cz::memory_range(*instrument_, "-") +
               ")? " + typed_;
    // The name comes from names_, which sent_to_memory updates, so a second send to the same
    // memory asks about the tone sent before.
    case Entry::overwrite:
        return "Overwrite " + cz::location_text(*instrument_, static_cast<std::uint8_t>(memory_)) + ", now \"" +
               printable_name(name_entry(names_, name_entry_of(memory_))) + "\", with this tone? (y/n) ";
    case Entry::leave: return "The changes are not written to any record: leave without them? (y/n) ";
    }
    return {};
}

// Finds the row first, then the field in it whose column is nearest. Rows without fields are
// passed over: down from row 3 leads to row 5. On a tie the field further left wins, as a later
// one must be strictly nearer.
void EditorModel::move_vertically(int direction) {
    const auto& fields = layout().fields;
    const FieldPlace& here = fields[cursor_];
    int row = here.row;
    // The nearest row in that direction that has fields.
    std::optional<int> target;
    for (const FieldPlace& field : fields)
        if ((direction < 0 ? field.row < row : field.row > row) &&
            (!target || (direction < 0 ? field.row > *target : field.row < *target)))
            target = field.row;
    if (!target) return;
    std::size_t best = cursor_;
    int best_distance = 1 << 20;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].row != *target) continue;
        int distance = std::abs(fields[i].column - here.column);
        if (distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    cursor_ = best;
}

// Follows reading order, so right from the last field of a row goes to the first of the next row
// with fields. It stops at both ends.
void EditorModel::move_across(int direction) {
    const std::size_t count = layout().fields.size();
    if (direction < 0 && cursor_ > 0) --cursor_;
    if (direction > 0 && cursor_ + 1 < count) ++cursor_;
}

bool EditorModel::instrument_lacks(const FieldPlace& field) const {
    return instrument_->tone_form != cz::ToneForm::named && cz::cz1_only_field(field.item->field);
}

// True means refused, with the message already set; the caller just returns.
// refuse_while_comparing works the same way.
bool EditorModel::refuse_missing_field() {
    if (!instrument_lacks(current())) return false;
    message_ = "The " + std::string(instrument_->name) + " has no " + running_label(*current().item) +
               ": a setting of the CZ-1 alone, kept as it is";
    return true;
}

bool EditorModel::refuse_while_comparing() {
    if (comparing_) message_ = "Comparing with the tone as it was: c returns to the edit";
    return comparing_;
}

// Changes the value under the cursor by `amount`, or explains in message_ why it stays.
void EditorModel::step_value(int amount) {
    if (refuse_while_comparing() || refuse_missing_field()) return;
    const Item& item = *current().item;
    if (item.field == Field::name) {
        message_ = "Enter types a new name";
        return;
    }
    Reading reading = decode(tone(), item);
    // Without a shown value there is no number to count from, so an increase starts at the lowest
    // value and a decrease at the highest.
    int target = reading.shown ? reading.value.number + amount : (amount > 0 ? item.low : item.high);
    // A step of ten may overshoot: in a range of 0-99, 95 + 10 becomes 99. The next one changes
    // nothing and gets the message below.
    target = std::clamp(target, item.low, item.high);
    if (reading.shown && target == reading.value.number) {
        message_ = item.label + " takes " + range_text(item);
        return;
    }
    // Values the panel refuses here (a second resonance wave, the end step as
    // sustain) are passed over in the direction of the change.
    const int direction = amount > 0 ? 1 : -1;
    std::string first_refusal;
    // Each try starts from a fresh copy, so a refused value leaves no trace. If 5 is refused, a
    // step up from 4 sets 6; if everything up to the limit is refused, the first reason is shown.
    for (int value = target; value >= item.low && value <= item.high; value += direction) {
        Tone edited = tone();
        Outcome outcome = encode(edited, item, Value{value, {}});
        if (outcome.ok) {
            if (edited != tone()) apply(edited);
            return;
        }
        if (first_refusal.empty()) first_refusal = outcome.reason;
    }
    message_ = first_refusal;
}

// Unlike step_value, a refused value is not replaced by a neighbour: the typed value is set or
// nothing is.
void EditorModel::set_value(const Value& value) {
    Tone edited = tone();
    Outcome outcome = encode(edited, *current().item, value);
    if (!outcome.ok) {
        message_ = outcome.reason;
        return;
    }
    // An unchanged tone adds no entry, so undo never seems to do nothing.
    if (edited != tone()) apply(edited);
}

// Cuts off what could be redone, then adds the edit: with five entries and index 2, three are
// kept, the new one is the fourth and the index becomes 3. The cursor and line stored are those
// the edit was made at.
void EditorModel::apply(const Tone& edited) {
    history_.resize(undo_index_ + 1);
    history_cursor_.resize(undo_index_ + 1);
    history_line_.resize(undo_index_ + 1);
    history_.push_back(edited);
    history_cursor_.push_back(cursor_);
    history_line_.push_back(line_);
    ++undo_index_;
    hear_shown();
}

// Steps back for a negative direction, forward for a positive one.
void EditorModel::undo(int direction) {
    if (refuse_while_comparing()) return;
    if (direction < 0 && undo_index_ == 0) {
        message_ = "Nothing to undo";
        return;
    }
    if (direction > 0 && undo_index_ + 1 >= history_.size()) {
        message_ = "Nothing to redo";
        return;
    }
    // The cursor goes to where the change undone or redone was made.
    const std::size_t change = direction < 0 ? undo_index_ : undo_index_ + 1;
    // Entry i holds the place of the edit that led to tone i. Undo from index 3 reads place 3 and
    // goes to index 2; redo from 2 reads place 3 and returns to 3.
    cursor_ = history_cursor_[change];
    line_ = history_line_[change];
    undo_index_ = change - (direction < 0 ? 1 : 0);
    message_ = std::string(direction < 0 ? "Undone: " : "Redone: ") + current().item->label;
    hear_shown();
}

void EditorModel::hear_shown() { sender_.want(shown()); }

// The history stays, so undo still works across a write. With record_ set, w now writes to this
// record, even if the tone had none before.
void EditorModel::written(RecordIndex record) {
    stored_ = tone();
    record_ = record;
    origin_ = "record " + std::to_string(record.number());
    message_ = "Written into record " + std::to_string(record.number()) + ", after a backup of the bank";
}

// Index into names_ for a memory location; a location without a position gives 0.
int EditorModel::name_entry_of(int location) const {
    return cz::memory_position(*instrument_, static_cast<std::uint8_t>(location)).value_or(0);
}

// `kept` follows the location directly, so it must bring its own leading space or punctuation.
void EditorModel::sent_to_memory(int location, const std::string& kept) {
    auto name = tone_name(tone());
    std::copy(name.begin(), name.end(), name_entry(names_, name_entry_of(location)).begin());
    // Within one row: what was kept says more than the name sent.
    message_ = "Sent to " + cz::location_text(*instrument_, static_cast<std::uint8_t>(location)) +
               (kept.empty() ? " of the " + std::string(instrument_->name) + " as \"" + printable_name(name) + "\"" : kept);
}

// The message stays until the next key press clears it.
void EditorModel::failed(const std::string& message) { message_ = message; }

void EditorModel::say(std::string text) { message_ = std::move(text); }

}  // namespace czlib
