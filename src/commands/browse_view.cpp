#include "commands/browse_view.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "commands/browse_model.h"
#include "commands/change_lock.h"
#include "commands/transfer_report.h"
#include "core/clock.h"
#include "core/console.h"
#include "core/errors.h"
#include "link/transfer.h"
#include "store/names_file.h"
#include "store/patch_bank.h"
#include "ui/console_routines.h"

namespace czlib {

namespace {

constexpr int heading_row = 1;
constexpr int columns_row = 2;
constexpr int first_list_row = 3;
constexpr int list_rows = static_cast<int>(browse_list_rows);  // rows 3-22
constexpr int status_row = 23;
constexpr int help_row = 24;

constexpr char help_text[] = "Arrows PgUp PgDn Home End move  A-Z jump  / search  Enter store  q leave";

std::vector<Tone> records_to_browse() {
    std::vector<Tone> records = read_all_records();
    if (records.empty()) throw Error(std::string(patch_file) + " holds no record to browse");
    return records;
}

// Draws the model and asks its questions on the console; sends and stores
// through the machine.
class BrowseView {
public:
    BrowseView(Machine& machine, std::int16_t channel, NameTable& names, std::uint64_t first, const Audition& audition,
               BrowseTiming timing)
        : machine_(machine), console_(machine.console), channel_(channel), names_(names), audition_(audition),
          model_(records_to_browse(), first, timing, Clock::now()) {}

    void say(std::string_view text) {
        if (!text.empty()) model_.say(text);
    }

    void run() {
        draw_all();
        for (;;) {
            if (!console_.key_waiting()) {
                if (std::optional<DueAudition> due = model_.take_due(Clock::now())) {
                    audition(*due);
                    continue;
                }
                console_.wait_for_key_or({}, poll_timeout_until(model_.wake_at()));
                if (!console_.key_waiting()) continue;
            }
            if (!take(console_.read_key())) return;
        }
    }

private:
    // What is on the screen, to draw only what a key changed.
    struct Sight {
        std::size_t cursor;
        std::size_t top;
        std::string status;
    };
    Sight sight() const { return {model_.cursor(), model_.top(), model_.status()}; }

    // Handles one key; false when it leaves the view.
    bool take(Key key) {
        const Sight before = sight();
        const BrowseRequest request = model_.press(key, Clock::now());
        draw_changes(before);
        switch (request) {
        case BrowseRequest::none: break;
        case BrowseRequest::store: store_dialogue(); break;
        case BrowseRequest::search: search_dialogue(); break;
        case BrowseRequest::leave: return false;
        }
        return true;
    }

    void draw_changes(const Sight& before) {
        if (model_.top() != before.top) {
            draw_list();
            place_cursor();
        } else if (model_.cursor() != before.cursor) {
            draw_entry(before.cursor);
            draw_entry(model_.cursor());
            place_cursor();
        }
        if (model_.status() != before.status) show_status();
    }

    void search_dialogue() {
        console_.clear_rows(status_row, help_row);
        console_.move_to(1, status_row);
        console_.print(model_.last_search().empty() ? "Search for names holding: "
                                                    : "Search for names holding (Enter: again): ");
        const std::optional<std::string> typed = console_.read_line(name_length, LineFull{full_name_text, {1, help_row}});
        draw_bottom();
        if (!typed) return;  // Esc: no search
        const Sight before = sight();
        model_.search(*typed, Clock::now());
        draw_changes(before);
    }

    // Sends the tone the model has due.
    void audition(const DueAudition& due) {
        show_status();
        const std::optional<std::size_t> before = model_.in_edit_buffer();
        try {
            audition_(due.tone);
            model_.heard();
        } catch (const TransferCut& cut) {
            model_.not_heard(transfer_cut_text(cut));
        }
        if (before) draw_entry(*before);
        draw_entry(due.record);
        show_status();
    }

    void store_dialogue() {
        const std::size_t record = model_.cursor();
        const Tone tone = model_.records()[record];
        console_.clear_rows(status_row, help_row);
        console_.move_to(1, status_row);
        console_.print("Store " + model_.record_text(record) + " into memory (1-64, 0 back): ");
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
        console_.print("Overwrite it with " + model_.record_text(record) + "? (Y/N) ");
        if (!read_yes(console_)) {
            draw_bottom();
            return show_status("Nothing stored.");
        }
        draw_bottom();
        show_status("Storing " + model_.record_text(record) + " into " + memory_name + "...");
        try {
            cz_send_tone(machine_, channel_, static_cast<std::int16_t>(location), tone, names_);
        } catch (const TransferCut& cut) {
            return show_status("Not stored: " + first_line(transfer_cut_text(cut)));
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

    void draw_all() {
        const std::size_t count = model_.records().size();
        console_.clear_screen();
        console_.move_to(1, heading_row);
        console_.print(std::string(patch_file) + ", " + std::to_string(count) + (count == 1 ? " record" : " records") +
                       ": the tone the cursor rests on plays on the CZ-1");
        console_.move_to(1, columns_row);
        console_.print(" Record  Bank  Name");
        draw_list();
        draw_bottom();
    }

    void draw_list() {
        for (int row = 0; row < list_rows; ++row) draw_row(row);
    }

    void draw_entry(std::size_t index) {
        const std::size_t top = model_.top();
        if (index >= top && index < top + browse_list_rows) draw_row(static_cast<int>(index - top));
    }

    void draw_row(int row) {
        const int screen_row = first_list_row + row;
        console_.clear_rows(screen_row, screen_row);
        const std::size_t index = model_.top() + static_cast<std::size_t>(row);
        if (index >= model_.records().size()) return;
        console_.move_to(1, screen_row);
        console_.printf("%c%6zu  %4zu  ", index == model_.cursor() ? '>' : ' ', index + 1, index / records_per_bank + 1);
        const Tone& tone = model_.records()[index];
        if (is_emptied_slot(tone)) {
            console_.print("(emptied slot)");
            return;
        }
        auto name = tone_name(tone);
        console_.print_glyphs(std::string_view(reinterpret_cast<const char*>(name.data()), name.size()));
        if (model_.in_edit_buffer() == index) console_.print("  < in the edit buffer");
    }

    void draw_bottom() {
        console_.clear_rows(status_row, help_row);
        console_.move_to(1, help_row);
        console_.print(help_text);
        show_status();
    }

    // The status line as the model has it.
    void show_status() {
        console_.clear_rows(status_row, status_row);
        console_.move_to(1, status_row);
        console_.print(model_.status());
        place_cursor();
    }

    void show_status(std::string_view text) {
        model_.say(text);
        show_status();
    }

    void place_cursor() { console_.move_to(1, first_list_row + static_cast<int>(model_.cursor() - model_.top())); }

    Machine& machine_;
    Console& console_;
    std::int16_t channel_;
    NameTable& names_;
    const Audition& audition_;
    BrowseModel model_;
};

}  // namespace

void browse_patch_bank(Machine& machine, std::int16_t channel, NameTable& names, std::uint64_t first,
                       const Audition& audition, BrowseTiming timing, std::string_view first_status) {
    BrowseView view(machine, channel, names, first, audition, timing);
    view.say(first_status);
    view.run();
}

}  // namespace czlib
