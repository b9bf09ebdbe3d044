/*
 * Common steps that verbs are built from. Typed words are first split into operands and options,
 * then turned into record, bank or memory numbers, with UsageError for what does not fit. Other
 * helpers look up stored tones, index them by content and lay out text columns. For long work,
 * transfer_each drives the progress bar and turns an interruption into a value the verb can
 * report. A change to the bank goes through check_room_for, lock_for_verb and store_records, where
 * the lock must be held before anything is stored.
 */
#include "commands/verbs/verb_common.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <chrono>
#include <ostream>
#include <thread>

#include "core/clock.h"
#include "core/exit_status.h"
#include "core/key_source.h"
#include "link/transfer.h"
#include "platform/files/files.h"
#include "store/channel_file.h"
#include "store/collection_lock.h"
#include "store/library.h"
#include "store/names_file.h"
#include "store/patch_bank.h"

namespace czlib::verbs {

namespace {
// How often a waiting verb looks whether the lock is free.
constexpr long long retry_ms = 100;
}  // namespace

Call split_call(const Arguments& arguments, std::span<const VerbOption> table) {
    Call call;
    bool options_end = false;
    for (const std::string& argument : arguments) {
        // A lone "-" counts as an operand, and after "--" so does every word, even one that begins
        // with a dash.
        if (options_end || argument == "-" || !argument.starts_with("-")) {
            call.operands.push_back(argument);
            continue;
        }
        if (argument == "--") {
            options_end = true;
            continue;
        }
        const std::size_t equals = argument.find('=');
        const bool long_form = argument.starts_with("--");  // verbs take no short options
        // Cuts out what lies between "--" and "=": in "--bank=2" the sign is at 6, so 4 characters
        // are taken. Without a sign, npos as the length takes the rest.
        const std::string name = argument.substr(2, equals == std::string::npos ? equals : equals - 2);
        auto option = std::find_if(table.begin(), table.end(), [&](const VerbOption& o) { return long_form && o.name == name; });
        if (option == table.end()) throw UsageError("unknown option '" + argument.substr(0, equals) + "'");
        if (option->takes_value && equals == std::string::npos) throw UsageError("option '--" + name + "' needs a value");
        if (!option->takes_value && equals != std::string::npos) throw UsageError("option '--" + name + "' takes no value");
        // An option given twice keeps its last value. "--name=" passes as a value that is empty,
        // so a verb that needs more must check for it.
        call.options[name] = equals == std::string::npos ? "" : argument.substr(equals + 1);
    }
    return call;
}

// The digit test comes first because from_chars would accept a minus sign. Leading zeros pass, so
// "007" gives 7, while "0" and numbers too large for 32 bits, such as 2147483648, give nothing.
std::optional<std::int32_t> positive_number(std::string_view text) {
    std::int32_t number = 0;
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (failure != std::errc() || end != text.data() + text.size() || number < 1) return std::nullopt;
    return number;
}

std::int32_t record_argument(const std::string& text) {
    std::optional<std::int32_t> record = positive_number(text);
    if (!record) throw UsageError("'" + text + "' is not a record number");
    return *record;
}

std::optional<std::int32_t> prefixed_number(std::string_view text, std::string_view prefix) {
    if (!text.starts_with(prefix)) return std::nullopt;
    return positive_number(text.substr(prefix.size()));
}

std::string count_of(std::uint64_t count, std::string_view thing, std::string_view plural) {
    if (count == 1) return "1 " + std::string(thing);
    return std::to_string(count) + " " + (plural.empty() ? std::string(thing) + "s" : std::string(plural));
}

// Text that fills or passes the width still gets one space, which shifts the next column: at width
// 5, "abc" gets two spaces and "abcde" one.
std::string padded(const std::string& text, std::size_t width) {
    return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

std::string record_column(std::uint64_t number) {
    std::string text = std::to_string(number);
    return std::string(text.size() < 5 ? 5 - text.size() : 0, ' ') + text;
}

// The range is checked before the cast to 16 bits, so the narrowing cannot change the value: "1"
// gives 0 and "64" gives 63.
std::int16_t memory_argument(const std::string& text) {
    std::optional<std::int32_t> memory = positive_number(text);
    if (!memory || *memory > memory_locations)
        throw UsageError("the memory must be a whole number from 1 to 64, not '" + text + "'");
    return static_cast<std::int16_t>(*memory - 1);
}

// Expects a record number from 1, as record_argument returns. The count is compared first, so a
// number past the end gets its own message rather than the one for an emptied slot.
Tone stored_tone(std::int32_t record) {
    std::uint64_t count = record_count();
    if (static_cast<std::uint64_t>(record) > count)
        throw Error("there is no record " + std::to_string(record) + ": " + patch_file + " holds " + count_of(count, "record"));
    Tone tone = read_patch(RecordIndex::from_number(record)).value_or(Tone{});
    if (is_emptied_slot(tone)) throw Error("record " + std::to_string(record) + " is an emptied slot: it holds no tone");
    return tone;
}

// Rounds up to a multiple of records_per_bank. A count that is already a multiple stays as it is,
// and one record more moves on to the next multiple.
std::uint64_t next_bank_start(std::uint64_t records) {
    return (records + records_per_bank - 1) / records_per_bank * records_per_bank;
}

// Resizing also cuts a longer name, so the column width holds either way.
std::string padded_name(const Tone& tone) {
    std::string name = printable_name(tone);
    name.resize(name_length, ' ');
    return name;
}

std::string records_text(std::uint64_t first, std::uint64_t last) {
    return first == last ? "record " + std::to_string(first) : "records " + std::to_string(first) + "-" + std::to_string(last);
}

std::unordered_map<Tone, std::uint64_t, ToneHash> records_by_tone(const std::vector<Tone>& records) {
    std::unordered_map<Tone, std::uint64_t, ToneHash> by_tone;
    by_tone.reserve(records.size());
    // emplace leaves an existing key alone, so the lowest record number wins for a tone stored
    // more than once.
    for (std::size_t index = 0; index < records.size(); ++index) by_tone.emplace(records[index], index + 1);
    return by_tone;
}

// Zero marks a wanted tone not yet found, which works because record numbers start at 1. The first
// match replaces it and later matches are skipped; tones still at zero are erased at the end, so a
// key in the result means the bank holds that tone.
std::unordered_map<Tone, std::uint64_t, ToneHash> records_by_tone(const std::vector<Tone>& records,
                                                                  const std::vector<Tone>& wanted) {
    std::unordered_map<Tone, std::uint64_t, ToneHash> first_number;
    first_number.reserve(wanted.size());
    for (const Tone& tone : wanted) first_number.emplace(tone, 0);
    for (std::size_t index = 0; index < records.size(); ++index)
        if (auto found = first_number.find(records[index]); found != first_number.end() && found->second == 0)
            found->second = index + 1;
    std::erase_if(first_number, [](const auto& entry) { return entry.second == 0; });
    return first_number;
}

// Needs a total of at least 1, since it divides by it. For 16 of 64, 16 * 32 / 64 fills 8 of the
// 32 places.
void show_progress(VerbSurroundings& surroundings, std::string_view doing, int done, int total) {
    constexpr int bar_width = 32;
    const bool terminal = surroundings.err_is_terminal();
    // Off a terminal, a total of 64 prints at 0, 16, 32, 48 and 64. The max keeps the divisor from
    // being 0 when the total is below 4.
    if (!terminal && done % std::max(1, total / 4) != 0 && done != total) return;
    int filled = done * bar_width / total;
    surroundings.err() << (terminal ? "\r" : "") << doing << " [" << std::string(filled, '#')
                       << std::string(bar_width - filled, '.') << "] " << done << "/" << total
                       << (terminal && done < total ? "" : "\n") << std::flush;
}

// Handles only TransferCut and Interrupted; other exceptions pass through to the caller. The bar
// is drawn before each step, so it shows the steps already finished.
std::optional<TransferStop> transfer_each(VerbSurroundings& surroundings, std::string_view doing, int count,
                                          const std::function<void(int)>& step) {
    // Declared outside the try so that the handlers can still tell which step was under way.
    int item = 0;
    std::optional<TransferStop> stop;
    try {
        for (; item < count; ++item) {
            show_progress(surroundings, doing, item, count);
            step(item);
        }
        show_progress(surroundings, doing, count, count);
        return std::nullopt;
    } catch (const TransferCut& cut) {
        stop = TransferStop{item, std::string(cut.what()), exit_status::failed};
    } catch (const Interrupted& signal) {
        stop = TransferStop{item, std::nullopt, exit_status::after_signal(signal.signal_number)};
    }
    if (surroundings.err_is_terminal()) surroundings.err() << "\n";  // after a bar drawn in place
    return stop;
}

// The names are compared with an upper-cased file name below, so an entry must be in upper case to
// be matched by name.
constexpr std::array<const char*, 7> own_files{patch_file, patch_backup_file, library_file, library_backup_file,
                                               names_file, channel_file, lock_file};

void refuse_own_file(const std::string& path) {
    if (path == "-") return;
    std::string name = path.substr(path.find_last_of('/') + 1);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    if (std::find(own_files.begin(), own_files.end(), name) != own_files.end())
        throw UsageError("'" + path + "' is one of czlib's own files; choose another name");
    // The name check cannot see links, so the identities of existing files are compared as well.
    std::optional<FileIdentity> target = identity_of(path);
    if (!target) return;
    for (const char* own : own_files)
        if (identity_of(own) == target)
            throw UsageError("'" + path + "' is " + own + " under another name (a link); choose another file");
}

void check_room_for(std::uint64_t records) {
    if (records > static_cast<std::uint64_t>(most_records_offered))
        throw Error(std::string(patch_file) + " would grow to " + std::to_string(records) +
                    " records, past 32767, the last record number a library can hold; nothing was changed");
}

// The callback returns true to try again and false to give up. The deadline is set once, so the
// retries share a single limit, and the notice is printed only on the first refusal.
CollectionLock lock_for_verb(VerbSurroundings& surroundings, const char* verb, const std::string& file, KeySource* keys) {
    using namespace std::chrono;
    const auto deadline = Clock::now() + surroundings.lock_wait();
    bool told = false;
    return lock_collection(file, [&](const std::string& message) {
        auto left = duration_cast<milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        if (!told) {
            surroundings.err() << "czlib " << verb << ": " << message << "; waiting up to "
                               << ceil<seconds>(surroundings.lock_wait()).count() << " s\n" << std::flush;
            told = true;
        }
        // The last wait is cut to what remains before the deadline.
        const int wait_ms = static_cast<int>(std::min<long long>(left.count(), retry_ms));
        if (!keys) {
            std::this_thread::sleep_for(milliseconds(wait_ms));
            return true;
        }
        keys->wait_for_key_or({}, wait_ms);
        if (!keys->key_waiting()) return true;
        (void)keys->read_key();  // a signal throws Interrupted from here
        return false;
    });
}

// The backup has to come first, while the file still holds the old records.
void store_records(std::uint64_t first, const std::vector<Tone>& tones) {
    backup_patches();
    write_records(RecordIndex(first), tones);
}

}  // namespace czlib::verbs
