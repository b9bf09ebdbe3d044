/*
 * Turns keys and search text into cursor moves over a fixed list of records, and tracks which
 * record's tone is waiting, being sent or last heard. A move goes through move_to, which hands the
 * new record's tone to the scheduler and scrolls the list. The caller then polls take_due and must
 * close each tone it gets with heard or not_heard. Emptied slots can hold the cursor but are
 * neither sent, stored nor found by name.
 */
#include "commands/browse_model.h"

#include <algorithm>

#include "core/printable.h"

namespace czlib {

namespace {

// Changes ASCII a to z only; other bytes of a name pass unchanged, whatever the locale.
char upper(std::uint8_t byte) { return static_cast<char>(byte >= 'a' && byte <= 'z' ? byte - 'a' + 'A' : byte); }

std::string upper_text(std::string_view text) {
    std::string result;
    for (char c : text) result += upper(static_cast<std::uint8_t>(c));
    return result;
}

// The name as its 16 bytes, upper case, for searching.
std::string search_name(const Tone& tone) {
    // A named copy, so that begin and end belong to the same object.
    auto name = tone_name(tone);
    return upper_text(std::string(name.begin(), name.end()));
}

// The status line is one row.
constexpr std::size_t status_width = 80;

}  // namespace

std::string first_line(std::string_view text) { return std::string(text.substr(0, text.find('\n'))); }

std::size_t browse_list_rows_in(int view_rows) {
    // Rows 1-2 the heading, then the list, the status row, the help row and a blank row.
    constexpr int around_the_list = 5;
    // The inner max stops a tiny window from turning into a huge unsigned count. 24 rows give 19,
    // raised to 20; 30 rows give 25.
    return std::max(browse_list_rows, static_cast<std::size_t>(std::max(view_rows - around_the_list, 0)));
}

BrowseModel::BrowseModel(std::vector<Tone> records, std::size_t first, BrowseTiming timing, Clock::time_point now,
                         std::size_t rows)
    : records_(std::move(records)), timing_(timing), sender_(true, timing.rest), rows_(std::max<std::size_t>(rows, 1)) {
    // Needs at least one record, as size() - 1 would wrap on an empty list.
    cursor_ = std::min(first, records_.size() - 1);
    // Opens on a page boundary: cursor 45 with 20 rows gives top 40.
    top_ = cursor_ / rows_ * rows_;
    want_the_cursor_tone(now);
}

void BrowseModel::show_rows(std::size_t rows) {
    rows_ = std::max<std::size_t>(rows, 1);
    keep_the_cursor_in_sight();
}

// Scrolls no further than needed: with top 0 and 20 rows, cursor 25 gives top 6, the cursor on the
// last row.
void BrowseModel::keep_the_cursor_in_sight() {
    if (cursor_ < top_) top_ = cursor_;
    if (cursor_ >= top_ + rows_) top_ = cursor_ + 1 - rows_;
}

BrowseRequest BrowseModel::press(Key key, Clock::time_point now) {
    const std::size_t last = records_.size() - 1;
    switch (key.code) {
    case Key::up: move_to(cursor_ == 0 ? 0 : cursor_ - 1, now); break;
    case Key::down: move_to(std::min(cursor_ + 1, last), now); break;
    // Compared before subtracting, because the unsigned index would wrap below 0.
    case Key::page_up: move_to(cursor_ < rows_ ? 0 : cursor_ - rows_, now); break;
    case Key::page_down: move_to(std::min(cursor_ + rows_, last), now); break;
    case Key::home: move_to(0, now); break;
    case Key::end: move_to(last, now); break;
    case Key::enter:
        if (!is_emptied_slot(records_[cursor_])) return BrowseRequest::store;
        say("Record " + std::to_string(cursor_ + 1) + " is an emptied slot: nothing to store.");
        break;
    case '/': return BrowseRequest::search;
    case 'q':
    case 'Q': return BrowseRequest::leave;
    case Key::escape: typed_.clear(); break;
    default:
        if (key.has_character() && is_printable(key.code)) type_ahead(static_cast<char>(key.code), now);
    }
    return BrowseRequest::none;
}

// A move to the same index, such as Up on the first record, keeps the typed letters and asks for
// no new send.
void BrowseModel::move_to(std::size_t index, Clock::time_point now) {
    if (index == cursor_) return;
    typed_.clear();
    cursor_ = index;
    want_the_cursor_tone(now);
    keep_the_cursor_in_sight();
}

// The tone under the cursor is to be heard once the keys rest; an emptied
// slot holds none, and the one wanted before it stays back.
void BrowseModel::want_the_cursor_tone(Clock::time_point now) {
    sender_.key_pressed(now);
    if (is_emptied_slot(records_[cursor_])) return sender_.drop_wanted();
    sender_.want(records_[cursor_]);
    // Set together with the tone, since the scheduler gives back a tone without its index.
    wanted_ = cursor_;
}

// The first record from `start` on (wrapping) whose name passes `matches`.
template <typename Matches>
std::optional<std::size_t> BrowseModel::find_from(std::size_t start, Matches matches) const {
    // `start` may be one past the end; the modulo wraps it. Starting at cursor_ + 1, the cursor's
    // own record is tried last.
    for (std::size_t step = 0; step < records_.size(); ++step) {
        std::size_t index = (start + step) % records_.size();
        if (!is_emptied_slot(records_[index]) && matches(search_name(records_[index]))) return index;
    }
    return std::nullopt;
}

void BrowseModel::type_ahead(char character, Clock::time_point now) {
    bool continues = !typed_.empty() && now - typed_at_ < timing_.type_ahead;
    if (!continues && character == ' ') return;
    std::string wanted = (continues ? typed_ : std::string()) + upper(static_cast<std::uint8_t>(character));
    typed_at_ = now;
    // A first letter looks past the cursor, so the same letter after a pause goes on to the next
    // match. Further letters include the cursor's record: after B lands on BRASS, R stays there.
    auto found = find_from(continues ? cursor_ : cursor_ + 1, [&](const std::string& name) { return name.starts_with(wanted); });
    if (!found) return say("No name begins with '" + wanted + "'.");
    move_to(*found, now);
    // Only after move_to, which clears typed_.
    typed_ = wanted;
    say("Jumped to a name beginning with '" + typed_ + "'.");
}

void BrowseModel::search(std::string_view typed, Clock::time_point now) {
    std::string wanted = upper_text(typed);
    if (wanted.empty()) wanted = last_search_;
    if (wanted.empty()) return;
    // Remembered even when nothing matches, so an empty answer repeats it.
    last_search_ = wanted;
    auto found = find_from(cursor_ + 1, [&](const std::string& name) { return name.find(wanted) != std::string::npos; });
    if (!found) return say("No name holds '" + wanted + "'.");
    move_to(*found, now);
    say("Found '" + wanted + "' in record " + std::to_string(cursor_ + 1) + ".");
}

std::optional<DueAudition> BrowseModel::take_due(Clock::time_point now) {
    std::optional<Tone> due = sender_.take_due(now);
    if (!due) return std::nullopt;
    // Kept apart from wanted_, so that a cursor move before the result does not change which
    // record heard reports.
    on_the_wire_ = wanted_;
    say("Sending " + record_text(on_the_wire_) + " to the edit buffer...");
    return DueAudition{on_the_wire_, *due};
}

void BrowseModel::heard(std::string_view place) {
    sender_.finished(true);
    in_edit_buffer_ = on_the_wire_;
    say("Playing " + record_text(on_the_wire_) + " in " + std::string(place) + ".");
}

void BrowseModel::not_heard(std::string_view reason) {
    sender_.finished(false, std::string(reason));
    // After a failed send no record is marked as the one in the edit buffer.
    in_edit_buffer_.reset();
    say("Not heard: " + first_line(reason));
}

// Cuts at 80 bytes; shorter text is kept whole.
void BrowseModel::say(std::string_view text) { status_ = std::string(text.substr(0, status_width)); }

std::string BrowseModel::record_text(std::size_t index) const {
    return "record " + std::to_string(index + 1) + " (" + printable_name(records_[index]) + ")";
}

}  // namespace czlib
