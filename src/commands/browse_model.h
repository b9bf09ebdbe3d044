#pragma once
// The browse view's logic without a screen: the records of the bank, the
// cursor and the rows of the list in sight, type-ahead and search, which
// record is to be heard once the keys rest and which one the edit buffer
// holds, and the status line. Keys and clock values come in; the caller
// draws, asks its questions and sends. Files and MIDI are the caller's:
// nothing here touches either.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock.h"
#include "core/key_source.h"
#include "core/tone.h"
#include "editor/send_scheduler.h"
#include "store/patch_bank.h"

namespace czlib {

struct BrowseTiming {
    // How long the cursor must stay on a record before its tone is sent: a
    // held arrow key repeats faster, so it sends nothing until it stops.
    std::chrono::milliseconds rest{200};
    // Letters typed within this time of each other make one name to jump to.
    std::chrono::milliseconds type_ahead{1000};
};

// How many records the list shows at once in a window of 80 x 24 or 80 x 25,
// the fewest it shows; a page is as many as it shows.
inline constexpr std::size_t browse_list_rows = 20;

// How many records the list shows in a view of `view_rows`: all but the two
// rows above it, the status and help rows below it and one blank row, and
// never fewer than browse_list_rows.
std::size_t browse_list_rows_in(int view_rows);

// What the caller is to do after a key.
enum class BrowseRequest { none, store, search, leave };

// The tone to be heard now, and the record (index from 0) it is.
struct DueAudition {
    std::size_t record;
    Tone tone;
};

class BrowseModel {
public:
    // Over `records` (at least one), the cursor on index `first` (or the
    // last record), opened at `now` with `rows` records in sight: that record
    // is heard too once the keys rest.
    BrowseModel(std::vector<Tone> records, std::size_t first, BrowseTiming timing, Clock::time_point now,
                std::size_t rows = browse_list_rows);

    // Takes one key pressed at `now`: the moving keys, letters to jump to a
    // name and Esc to forget them are handled here; Enter on a record that
    // is no emptied slot, '/' and q ask the caller.
    BrowseRequest press(Key key, Clock::time_point now);
    // The answer to the search question: the cursor goes to the next name
    // (wrapping) holding `typed`, in any case; nothing typed searches again
    // for the last.
    void search(std::string_view typed, Clock::time_point now);

    // The tone of the record the cursor rested on, when it is due: it
    // counts as on the wire until heard() or not_heard().
    std::optional<DueAudition> take_due(Clock::time_point now);
    // The tone due went into the edit buffer.
    void heard(std::string_view place);
    // The tone due did not get through, for `reason`: not tried again until the cursor moves.
    void not_heard(std::string_view reason);
    // When take_due may next give a tone; nothing when no wake-up is needed.
    std::optional<Clock::time_point> wake_at() const { return sender_.wake_at(); }

    // The status line says `text`, as much of it as fits a row.
    void say(std::string_view text);
    // The list shows `rows` records (at least one) from now on, as the window
    // has changed size; the cursor stays in sight.
    void show_rows(std::size_t rows);

    const std::vector<Tone>& records() const { return records_; }
    std::size_t cursor() const { return cursor_; }
    // The first record in sight, and how many are.
    std::size_t top() const { return top_; }
    std::size_t rows() const { return rows_; }
    // The record the edit buffer holds, as far as is known.
    const std::optional<std::size_t>& in_edit_buffer() const { return in_edit_buffer_; }
    const std::string& last_search() const { return last_search_; }
    const std::string& status() const { return status_; }
    // "record 12 (NAME)", for the status line and the questions.
    std::string record_text(std::size_t index) const;

private:
    void move_to(std::size_t index, Clock::time_point now);
    void keep_the_cursor_in_sight();
    void want_the_cursor_tone(Clock::time_point now);
    void type_ahead(char character, Clock::time_point now);
    template <typename Matches>
    std::optional<std::size_t> find_from(std::size_t start, Matches matches) const;

    std::vector<Tone> records_;
    BrowseTiming timing_;
    SendScheduler sender_;
    std::size_t rows_;
    std::size_t cursor_ = 0;
    std::size_t top_ = 0;
    std::size_t wanted_ = 0;                     // the record whose tone the scheduler holds
    std::size_t on_the_wire_ = 0;                // the record take_due gave last
    std::optional<std::size_t> in_edit_buffer_;  // the record last heard
    std::string typed_;
    Clock::time_point typed_at_{};
    std::string last_search_;
    std::string status_;
};

// The first line of `text`: a reason on the one status row.
std::string first_line(std::string_view text);

}  // namespace czlib
