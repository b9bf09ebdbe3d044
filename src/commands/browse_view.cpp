#include "commands/browse_view.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "commands/change_lock.h"
#include "core/clock.h"
#include "core/console.h"
#include "core/errors.h"
#include "editor/send_scheduler.h"
#include "link/transfer.h"
#include "store/names_file.h"
#include "store/patch_bank.h"
#include "ui/console_routines.h"

namespace czlib {

namespace {

constexpr int heading_row = 1;
constexpr int columns_row = 2;
constexpr int first_list_row = 3;
constexpr int list_rows = 20;  // rows 3-22
constexpr int status_row = 23;
constexpr int help_row = 24;

constexpr char help_text[] = "Arrows PgUp PgDn Home End move  A-Z jump  / search  Enter store  q leave";

char upper(std::uint8_t byte) { return static_cast<char>(byte >= 'a' && byte <= 'z' ? byte - 'a' + 'A' : byte); }

std::string upper_text(std::string_view text) {
    std::string result;
    for (char c : text) result += upper(static_cast<std::uint8_t>(c));
    return result;
}

// The name as its 16 bytes, upper case, for searching.
std::string search_name(const Tone& tone) {
    auto name = tone_name(tone);
    return upper_text(std::string(name.begin(), name.end()));
}

std::string first_line(std::string_view text) { return std::string(text.substr(0, text.find('\n'))); }

class BrowseView {
public:
    BrowseView(Machine& machine, std::int16_t channel, NameTable& names, std::uint64_t first, const Audition& audition,
               BrowseTiming timing)
        : machine_(machine), console_(machine.console), channel_(channel), names_(names), audition_(audition),
          timing_(timing), sender_(true, timing.rest), records_(read_all_records()) {
        if (records_.empty()) throw Error(std::string(patch_file) + " holds no record to browse");
        cursor_ = std::min<std::size_t>(first, records_.size() - 1);
        top_ = cursor_ / list_rows * list_rows;
        want_the_cursor_tone();  // the first record is heard too, once the cursor rests
    }

    void run() {
        draw_all();
        for (;;) {
            if (!console_.key_waiting()) {
                if (std::optional<Tone> due = sender_.take_due(Clock::now())) {
                    audition(*due);
                    continue;
                }
                console_.wait_for_key_or({}, poll_timeout_until(sender_.wake_at()));
                if (!console_.key_waiting()) continue;
            }
            if (!take(console_.read_key())) return;
        }
    }

private:
    // Handles one key; false when it leaves the view.
    bool take(Key key) {
        const std::size_t last = records_.size() - 1;
        switch (key.code) {
        case Key::up: move_to(cursor_ == 0 ? 0 : cursor_ - 1); break;
        case Key::down: move_to(std::min(cursor_ + 1, last)); break;
        case Key::page_up: move_to(cursor_ < list_rows ? 0 : cursor_ - list_rows); break;
        case Key::page_down: move_to(std::min<std::size_t>(cursor_ + list_rows, last)); break;
        case Key::home: move_to(0); break;
        case Key::end: move_to(last); break;
        case Key::enter: store_dialogue(); break;
        case '/': search_dialogue(); break;
        case 'q':
        case 'Q': return false;
        case 27: typed_.clear(); break;
        default:
            if (key.has_character() && key.code >= ' ' && key.code < 127) type_ahead(static_cast<char>(key.code));
        }
        return true;
    }

    void move_to(std::size_t index) {
        if (index == cursor_) return;
        typed_.clear();
        const std::size_t before = cursor_, top = top_;
        cursor_ = index;
        want_the_cursor_tone();
        if (cursor_ < top_) top_ = cursor_;
        if (cursor_ >= top_ + list_rows) top_ = cursor_ + 1 - list_rows;
        if (top != top_) {
            draw_list();
        } else {
            draw_entry(before);
            draw_entry(cursor_);
        }
        place_cursor();
    }

    // The tone under the cursor is to be heard once the keys rest; an emptied
    // slot holds none, and the one wanted before it stays back.
    void want_the_cursor_tone() {
        sender_.key_pressed(Clock::now());
        if (is_emptied_slot(records_[cursor_])) return sender_.drop_wanted();
        sender_.want(records_[cursor_]);
        wanted_ = cursor_;
    }

    // The first record from `start` on (wrapping) whose name passes `matches`.
    template <typename Matches>
    std::optional<std::size_t> find_from(std::size_t start, Matches matches) const {
        for (std::size_t step = 0; step < records_.size(); ++step) {
            std::size_t index = (start + step) % records_.size();
            if (!is_emptied_slot(records_[index]) && matches(search_name(records_[index]))) return index;
        }
        return std::nullopt;
    }

    void type_ahead(char character) {
        auto now = Clock::now();
        bool continues = !typed_.empty() && now - typed_at_ < timing_.type_ahead;
        if (!continues && character == ' ') return;
        std::string wanted = (continues ? typed_ : std::string()) + upper(static_cast<std::uint8_t>(character));
        typed_at_ = now;
        auto found = find_from(continues ? cursor_ : cursor_ + 1, [&](const std::string& name) { return name.starts_with(wanted); });
        if (!found) {
            show_status("No name begins with '" + wanted + "'.");
            return;
        }
        std::size_t index = *found;
        move_to(index);
        typed_ = wanted;
        show_status("Jumped to a name beginning with '" + typed_ + "'.");
    }

    void search_dialogue() {
        console_.clear_rows(status_row, help_row);
        console_.move_to(1, status_row);
        console_.print(last_search_.empty() ? "Search for names holding: " : "Search for names holding (Enter: again): ");
        std::string wanted = upper_text(console_.read_line(name_length));
        if (wanted.empty()) wanted = last_search_;
        draw_bottom();
        if (wanted.empty()) return;
        last_search_ = wanted;
        auto found = find_from(cursor_ + 1, [&](const std::string& name) { return name.find(wanted) != std::string::npos; });
        if (!found) {
            show_status("No name holds '" + wanted + "'.");
            return;
        }
        move_to(*found);
        show_status("Found '" + wanted + "' in record " + std::to_string(cursor_ + 1) + ".");
    }

    std::string record_text(std::size_t index) const {
        return "record " + std::to_string(index + 1) + " (" + printable_name(records_[index]) + ")";
    }

    // Sends the tone the scheduler has due: that of record wanted_.
    void audition(const Tone& tone) {
        const std::size_t sent = wanted_;
        show_status("Sending " + record_text(sent) + " to the edit buffer...");
        std::optional<std::size_t> before = in_edit_buffer_;
        std::string outcome = "Playing " + record_text(sent) + " in the CZ-1's edit buffer.";
        try {
            audition_(tone);
            sender_.finished(true);
            in_edit_buffer_ = sent;
        } catch (const TransferCut& cut) {
            // Not tried again until the cursor moves: each try holds the keys back.
            sender_.finished(false, cut.what());
            in_edit_buffer_.reset();
            outcome = "Not heard: " + first_line(cut.what());
        }
        if (before) draw_entry(*before);
        draw_entry(sent);
        show_status(outcome);
    }

    void store_dialogue() {
        const Tone tone = records_[cursor_];
        if (is_emptied_slot(tone)) return show_status("Record " + std::to_string(cursor_ + 1) + " is an emptied slot: nothing to store.");
        console_.clear_rows(status_row, help_row);
        console_.move_to(1, status_row);
        console_.print("Store " + record_text(cursor_) + " into memory (1-64, 0 back): ");
        const std::int16_t memory = read_number(console_, 0, memory_locations);
        if (memory == 0) return draw_bottom();
        const int location = memory - 1;
        const std::string memory_name = memory_text(location);
        const std::string held = printable_name(name_entry(names_, location));
        console_.clear_rows(status_row, help_row);
        console_.move_to(1, status_row);
        bool known = std::any_of(name_entry(names_, location).begin(), name_entry(names_, location).end(),
                                 [](std::uint8_t byte) { return byte != 0 && byte != ' '; });
        console_.print(known ? "In " + memory_name + " now: " + held + "."
                             : "The name table does not know the tone in " + memory_name + ".");
        console_.move_to(1, help_row);
        console_.print("Overwrite it with " + record_text(cursor_) + "? (Y/N) ");
        if (!confirmed()) {
            draw_bottom();
            return show_status("Nothing stored.");
        }
        draw_bottom();
        show_status("Storing " + record_text(cursor_) + " into " + memory_name + "...");
        try {
            cz_send_tone(machine_, channel_, static_cast<std::int16_t>(location), tone, names_);
        } catch (const TransferCut& cut) {
            return show_status("Not stored: " + first_line(cut.what()));
        }
        try {
            CollectionWriter writer = lock_for_change(console_, names_file);
            const MemoryIndex changed[] = {MemoryIndex(location)};
            save_name_entries(writer, names_, changed);
        } catch (const FileError& failure) {
            return show_status("Stored into " + memory_name + ", but " + failure.what());
        }
        show_status("Stored into " + memory_name + "; " + names_file + " now names it " +
                    printable_name(tone) + ".");
    }

    bool confirmed() {
        for (;;) {
            int code = console_.read_key().code;
            if (code == 'y' || code == 'Y') return true;
            if (code == 'n' || code == 'N' || code == 27 || code == 'q' || code == 'Q') return false;
        }
    }

    void draw_all() {
        console_.clear_screen();
        console_.move_to(1, heading_row);
        console_.print(std::string(patch_file) + ", " + std::to_string(records_.size()) +
                       (records_.size() == 1 ? " record" : " records") + ": the tone the cursor rests on plays on the CZ-1");
        console_.move_to(1, columns_row);
        console_.print(" Record  Bank  Name");
        draw_list();
        draw_bottom();
    }

    void draw_list() {
        for (int row = 0; row < list_rows; ++row) draw_row(row);
    }

    void draw_entry(std::size_t index) {
        if (index >= top_ && index < top_ + list_rows) draw_row(static_cast<int>(index - top_));
    }

    void draw_row(int row) {
        const int screen_row = first_list_row + row;
        console_.clear_rows(screen_row, screen_row);
        const std::size_t index = top_ + static_cast<std::size_t>(row);
        if (index >= records_.size()) return;
        console_.move_to(1, screen_row);
        console_.printf("%c%6zu  %4zu  ", index == cursor_ ? '>' : ' ', index + 1, index / records_per_bank + 1);
        const Tone& tone = records_[index];
        if (is_emptied_slot(tone)) {
            console_.print("(emptied slot)");
            return;
        }
        auto name = tone_name(tone);
        console_.print_glyphs(std::string_view(reinterpret_cast<const char*>(name.data()), name.size()));
        if (in_edit_buffer_ == index) console_.print("  < in the edit buffer");
    }

    void draw_bottom() {
        console_.clear_rows(status_row, help_row);
        console_.move_to(1, help_row);
        console_.print(help_text);
        show_status(status_);
    }

    void show_status(const std::string& text) {
        status_ = text.substr(0, 80);
        console_.clear_rows(status_row, status_row);
        console_.move_to(1, status_row);
        console_.print(status_);
        place_cursor();
    }

    void place_cursor() { console_.move_to(1, first_list_row + static_cast<int>(cursor_ - top_)); }

    Machine& machine_;
    Console& console_;
    std::int16_t channel_;
    NameTable& names_;
    const Audition& audition_;
    BrowseTiming timing_;
    SendScheduler sender_;
    std::vector<Tone> records_;
    std::size_t cursor_ = 0;
    std::size_t top_ = 0;
    std::size_t wanted_ = 0;                     // the record whose tone the scheduler holds
    std::optional<std::size_t> in_edit_buffer_;  // the record last heard
    std::string typed_;
    Clock::time_point typed_at_{};
    std::string last_search_;
    std::string status_;
};

}  // namespace

void browse_patch_bank(Machine& machine, std::int16_t channel, NameTable& names, std::uint64_t first,
                       const Audition& audition, BrowseTiming timing) {
    BrowseView(machine, channel, names, first, audition, timing).run();
}

}  // namespace czlib
