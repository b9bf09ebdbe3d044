#include "commands/library_commands.h"

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "commands/change_lock.h"
#include "commands/pickers.h"
#include "link/transfer.h"
#include "core/console.h"
#include "core/errors.h"
#include "ui/console_routines.h"
#include "store/library.h"
#include "store/patch_bank.h"

namespace czlib {

namespace {

constexpr std::int16_t highest_record_typed = 2048;
constexpr std::size_t notice_width = 80;

// Memory locations (from 1), ascending, written as "3,5-9,12".
struct LocationList {
    std::vector<std::string> ranges;
    bool shortened = false;

    explicit LocationList(const std::vector<int>& locations) {
        for (std::size_t i = 0; i < locations.size();) {
            std::size_t j = i;
            while (j + 1 < locations.size() && locations[j + 1] == locations[j] + 1) ++j;
            ranges.push_back(std::to_string(locations[i]) + (j > i ? "-" + std::to_string(locations[j]) : ""));
            i = j + 1;
        }
    }
    bool empty() const { return ranges.empty(); }
    std::string text() const {
        std::string all;
        for (const auto& range : ranges) all += (all.empty() ? "" : ",") + range;
        return shortened ? all + ",..." : all;
    }
    bool shorten() {
        if (ranges.size() <= 1) return false;
        ranges.pop_back();
        shortened = true;
        return true;
    }
};

// What a library send did, location by location, and its one-line account.
struct SendAccount {
    int sent = 0;
    std::vector<int> no_record;  // the entry names no whole record of the bank
    std::vector<int> negative;
    int stopped_at = 0;  // the location whose send failed, 0 when none did
    std::string stop_cause;
    std::vector<int> not_sent;  // the stopped one and every later one with an entry

    std::string line() const {
        LocationList missing(no_record), below_one(negative), unsent(not_sent);
        for (;;) {
            std::string text = "Sent " + std::to_string(sent) + (sent == 1 ? " tone." : " tones.");
            if (!missing.empty() || !below_one.empty()) {
                text += " Skipped";
                if (!missing.empty()) text += " " + missing.text() + " (no such record)";
                if (!missing.empty() && !below_one.empty()) text += ",";
                if (!below_one.empty()) text += " " + below_one.text() + " (negative record)";
                text += ".";
            }
            if (stopped_at != 0)
                text += " " + stop_cause + " at " + std::to_string(stopped_at) + "; not sent: " + unsent.text() + ".";
            if (text.size() <= notice_width) return text;
            LocationList* longest = &missing;
            for (LocationList* list : {&below_one, &unsent})
                if (list->ranges.size() > longest->ranges.size()) longest = list;
            if (!longest->shorten()) return text.substr(0, notice_width);
        }
    }
};

std::string stop_cause_of(const Error& failure) {
    if (auto cut = dynamic_cast<const TransferCut*>(&failure))
        return cut->cause == TransferCut::Cause::key_press ? "Cut short by a key" : "MIDI port failed";
    if (dynamic_cast<const FileError*>(&failure)) return "Disk failed";
    return "Failed";
}

bool is_key_press(const Error& failure) {
    auto cut = dynamic_cast<const TransferCut*>(&failure);
    return cut && cut->cause == TransferCut::Cause::key_press;
}

}  // namespace

void send_library_command(Machine& machine, std::int16_t channel, NameTable& names) {
    Console& console = machine.console;
    std::int16_t library = choose_library(console);
    if (library == 0) return;
    Library entries = read_library(library - 1);

    SendAccount account;
    std::exception_ptr failure;
    for (int location = 0; location < memory_locations; ++location) {
        std::int16_t entry = entries[location];
        if (entry == 0) continue;
        if (account.stopped_at != 0) {
            account.not_sent.push_back(location + 1);
            continue;
        }
        if (entry < 0) {
            account.negative.push_back(location + 1);
            continue;
        }
        try {
            std::optional<Tone> tone = read_patch(entry - 1);
            if (!tone) {
                account.no_record.push_back(location + 1);
                continue;
            }
            cz_send_tone(machine, channel, static_cast<std::int16_t>(location), *tone, names);
            ++account.sent;
        } catch (const Error& error) {
            account.stopped_at = location + 1;
            account.stop_cause = stop_cause_of(error);
            account.not_sent.push_back(location + 1);
            // A key press is the user's own doing; any other failure is shown
            // once more with its reason after the account.
            if (!is_key_press(error)) failure = std::current_exception();
        }
    }
    show_notice(console, account.line());
    if (failure) std::rethrow_exception(failure);
}

void edit_library_command(Console& console) {
    std::int16_t library = choose_library(console);
    if (library == 0) return;
    Library entries = read_library(library - 1);
    for (;;) {
        show_library(console, library - 1);
        clear_prompt(console);
        console.print("What library patch do you want to change (1-64) or (0) to quit : ");
        std::int16_t location = read_number(console, 0, memory_locations);
        if (location == 0) return;
        clear_prompt(console);
        console.print("What patch number do you want to change it to : ");
        std::int16_t record = read_number(console, 0, highest_record_typed);
        // The one entry changes in the library as it is now: another czlib
        // may have changed other entries while this prompt waited.
        CollectionLock lock = lock_for_change(console, library_file);
        entries = read_library(library - 1);
        entries[location - 1] = record;
        backup_libraries();
        write_library(library - 1, entries);
    }
}

void set_library_command(Console& console) {
    console.print("\nWhat disk bank do you want to use (1-64) or (0) to quit : ");
    std::int16_t bank = read_number(console, 0, 64);
    if (bank == 0) return;
    std::int16_t library = choose_library(console);
    if (library == 0) return;
    Library entries{};
    for (int i = 0; i < memory_locations; ++i)
        entries[i] = static_cast<std::int16_t>((bank - 1) * records_per_bank + i + 1);
    CollectionLock lock = lock_for_change(console, library_file);
    backup_libraries();
    write_library(library - 1, entries);
}

}  // namespace czlib
