#include "commands/browse_view.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "commands/browse_model.h"
#include "commands/change_lock.h"
#include "commands/keep_replaced.h"
#include "commands/pickers.h"
#include "commands/transfer_report.h"
#include "core/canvas.h"
#include "core/clock.h"
#include "core/console.h"
#include "core/errors.h"
#include "core/sound_output.h"
#include "link/transfer.h"
#include "store/names_file.h"
#include "store/patch_bank.h"
#include "ui/console_routines.h"

namespace czlib {

namespace {

constexpr int heading_row = 1;
constexpr int columns_row = 2;
constexpr int first_list_row = 3;
// Where the questions' own screen has the status and help rows: below a list
// of its fewest rows, as in 80 x 24.
constexpr int band_status_row = first_list_row + static_cast<int>(browse_list_rows);  // 23
constexpr int band_help_row = band_status_row + 1;

constexpr char help_text[] = "Arrows PgUp PgDn Home End move  A-Z jump  / search  Enter store  q leave";

std::vector<Tone> records_to_browse() {
    std::vector<Tone> records = read_all_records();
    if (records.empty()) throw Error(std::string(patch_file) + " holds no record to browse");
    return records;
}

// The screen a question is asked on, in place of the status and help rows:
// one of its own, so that the prompts and the line editor work on it as on
// any screen; each change shows at once, through `changed`.
class QuestionScreen : public Screen {
public:
    explicit QuestionScreen(std::function<void()> changed) : changed_(std::move(changed)) {}

protected:
    void show() override { changed_(); }

private:
    std::function<void()> changed_;
};

// Draws the model, built whole for the console's size as the tone editor
// is, and asks its questions on the rows below the list; sends and stores
// through the machine.
class BrowseView {
public:
    BrowseView(Machine& machine, std::int16_t channel, NameTable& names, std::uint64_t first, const Audition& audition,
               BrowseTiming timing, std::string heard_in, bool keep_replaced, const HereSound& here)
        : machine_(machine), console_(machine.console), channel_(channel), names_(names), audition_(audition),
          here_(here), heard_in_(std::move(heard_in)),
          replaced_(machine, channel, [this] { return lock_for_change(question_, patch_file); }, keep_replaced),
          model_(records_to_browse(), first, timing, Clock::now(), list_rows()) {}

    void say(std::string_view text) {
        if (!text.empty()) model_.say(text);
    }

    void run() {
        for (;;) {
            draw();  // also after a resize, for the new size
            if (!console_.key_waiting()) {
                // Without an audition nothing is ever due: the view only waits for keys.
                std::optional<DueAudition> due = audition_ ? model_.take_due(Clock::now()) : std::nullopt;
                if (due) {
                    audition(*due);
                    continue;
                }
                console_.wait_for_key_or({}, poll_timeout_until(audition_ ? model_.wake_at() : std::nullopt));
                if (!console_.key_waiting()) continue;
            }
            const Key key = console_.read_key();
            if (here_.hush) here_.hush();
            if (!take(key)) return;
        }
    }

private:
    // Handles one key; false when it leaves the view.
    bool take(Key key) {
        switch (model_.press(key, Clock::now())) {
        case BrowseRequest::none: break;
        case BrowseRequest::store: store_dialogue(); break;
        case BrowseRequest::search: search_dialogue(); break;
        case BrowseRequest::leave: return false;
        }
        return true;
    }

    // The question screen, blank, its cursor at the start of the status row:
    // from now until answered() it stands in for the status and help rows.
    Console& ask() {
        asking_ = true;
        question_screen_.clear_screen();
        question_.move_to(1, band_status_row);
        return question_;
    }
    void answered() {
        asking_ = false;
        draw();
    }

    void search_dialogue() {
        Console& question = ask();
        question.print(model_.last_search().empty() ? "Search for names holding: "
                                                    : "Search for names holding (Enter: again): ");
        const std::optional<std::string> typed =
            question.read_line(name_length, LineFull{full_name_text, {1, band_help_row}});
        answered();
        if (typed) model_.search(*typed, Clock::now());  // none: Esc, no search
    }

    // Sends the tone the model has due.
    void audition(const DueAudition& due) {
        draw();
        try {
            audition_(due.tone);
            model_.heard(heard_in_);
        } catch (const TransferCut& cut) {
            model_.not_heard(transfer_cut_text(cut));
        } catch (const SoundError& failure) {
            model_.not_heard(failure.what());
        }
    }

    void store_dialogue() {
        const std::size_t record = model_.cursor();
        const Tone tone = model_.records()[record];
        Console& question = ask();
        const cz::ModelInfo& instrument = machine_.model();
        question.print("Store " + model_.record_text(record) + " into memory (" + memory_ranges(instrument, MemoryUse::write) +
                       ", 0 back): ");
        const std::optional<std::uint8_t> location = read_memory(question, instrument, MemoryUse::write);
        if (!location) return answered();
        const int entry = cz::memory_position(instrument, *location).value_or(0);
        const std::string memory_name = cz::location_text(instrument, *location);
        if (replaced_.write_asks_first()) {
            // The tone it replaces cannot be kept: asked first, by the one rule.
            const std::string held = printable_name(name_entry(names_, entry));
            ask();
            bool known = std::any_of(name_entry(names_, entry).begin(), name_entry(names_, entry).end(),
                                     [](std::uint8_t byte) { return byte != 0 && byte != ' '; });
            question.print(known ? "In " + memory_name + " now: " + held + "."
                                 : "The name table does not know the tone in " + memory_name + ".");
            question.move_to(1, band_help_row);
            question.print("Overwrite it with " + model_.record_text(record) + "? (Y/N) ");
            const bool overwrite = read_yes(question);
            answered();
            if (!overwrite) return show_status("Nothing stored.");
        }
        show_status("Storing " + model_.record_text(record) + " into " + memory_name + "...");
        try {
            // A wait for the lock is said on the help row, below the status.
            ask().print(model_.status());
            replaced_.keep(*location, names_);
            answered();
            cz_send_tone(machine_, channel_, *location, tone, names_);
            replaced_.known(*location, tone);
        } catch (const TransferCut& cut) {
            answered();
            return show_status("Not stored: " + first_line(transfer_cut_text(cut)));
        } catch (const FileError& failure) {
            answered();
            return show_status(std::string("Not stored: ") + failure.what());
        }
        try {
            // A wait for the lock is said on the help row, below the status.
            ask().print(model_.status());
            CollectionWriter writer = lock_for_change(question, names_file);
            answered();
            const MemoryIndex changed[] = {MemoryIndex(entry)};
            save_name_entries(writer, names_, changed);
        } catch (const FileError& failure) {
            answered();
            return show_status("Stored into " + memory_name + ", but " + failure.what());
        }
        const std::string kept = replaced_.take_kept_clause();
        show_status("Stored into " + memory_name +
                    (kept.empty() ? "; " + std::string(names_file) + " now names it " + printable_name(tone) : kept) + ".");
    }

    void show_status(std::string_view text) {
        model_.say(text);
        draw();
    }

    // The records the list shows in the console's view.
    std::size_t list_rows() { return browse_list_rows_in(console_.view_size().row); }

    // The whole view as the model has it: the heading, as many records as the
    // console's size leaves room for, and below them the status and help
    // rows, or the question asked in their place.
    void draw() {
        model_.show_rows(list_rows());  // the window may have changed size
        const int status_row = first_list_row + static_cast<int>(model_.rows());
        Canvas view(ScreenBuffer::columns, status_row + 1);
        const std::size_t count = model_.records().size();
        view.put(1, heading_row, std::string(patch_file) + ", " + std::to_string(count) +
                                     (count == 1 ? " record" : " records") +
                                     ": the tone the cursor rests on plays on " +
                                     (here_.alone ? std::string("this computer") : "the " + std::string(machine_.model().name)));
        view.put(1, columns_row, " Record  Bank  Name");
        for (std::size_t row = 0; row < model_.rows(); ++row)
            view.put(1, first_list_row + static_cast<int>(row), entry(model_.top() + row));
        Position cursor{1, first_list_row + static_cast<int>(model_.cursor() - model_.top())};
        if (asking_) {
            const ScreenBuffer& asked = question_screen_.cells();
            for (int row : {band_status_row, band_help_row})
                for (int column = 1; column <= ScreenBuffer::columns; ++column)
                    view.put(column, row - band_status_row + status_row, asked.at(column, row));
            cursor = {asked.cursor().column, asked.cursor().row - band_status_row + status_row};
        } else {
            view.put(1, status_row, model_.status());
            view.put(1, status_row + 1, help_text);
        }
        console_.show_view(view, cursor);
    }

    // The list's row for record `index`, empty past the last record.
    std::string entry(std::size_t index) const {
        if (index >= model_.records().size()) return "";
        char numbers[64];
        std::snprintf(numbers, sizeof numbers, "%c%6zu  %4zu  ", index == model_.cursor() ? '>' : ' ', index + 1,
                      index / records_per_bank + 1);
        std::string text = numbers;
        const Tone& tone = model_.records()[index];
        if (is_emptied_slot(tone)) return text + "(emptied slot)";
        auto name = tone_name(tone);
        text.append(name.begin(), name.end());  // data: each byte a glyph
        if (model_.in_edit_buffer() == index && !here_.alone) text += "  < in the edit buffer";
        return text;
    }

    Machine& machine_;
    Console& console_;
    std::int16_t channel_;
    NameTable& names_;
    const Audition& audition_;
    const HereSound& here_;
    const std::string heard_in_;  // where a tone heard plays
    ReplacedTones replaced_;     // what the memories held before a store
    BrowseModel model_;
    QuestionScreen question_screen_{[this] { draw(); }};
    Console question_{question_screen_, console_.keys()};
    bool asking_ = false;  // the question screen stands in for the status and help rows
};

}  // namespace

void browse_patch_bank(Machine& machine, std::int16_t channel, NameTable& names, std::uint64_t first,
                       const Audition& audition, BrowseTiming timing, std::string_view first_status,
                       std::string_view heard_in, bool keep_replaced, const HereSound& here) {
    BrowseView view(machine, channel, names, first, audition, timing,
                    heard_in.empty() ? "the " + std::string(machine.model().name) + "'s edit buffer" : std::string(heard_in),
                    keep_replaced, here);
    view.say(first_status);
    view.run();
}

}  // namespace czlib
