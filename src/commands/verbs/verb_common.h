#pragma once
// What the verbs share: their usage failures, how they show tones in a line
// of text, and how they add records to the patch bank.

#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/verbs/verbs.h"
#include "core/tone.h"
#include "core/errors.h"
#include "store/collection_lock.h"

namespace czlib {
class KeySource;
}

namespace czlib::verbs {

using Arguments = std::vector<std::string>;

// What follows a verb's word: its operands in order, and the options it was
// given (name without "--" to value; "" for an option without one).
struct Call {
    Arguments operands;
    std::map<std::string, std::string> options;
    bool has(const std::string& name) const { return options.contains(name); }
};

// Splits the arguments after the verb's word by the verb's option table.
// Throws UsageError for an option it does not take, a value missing or one
// given to an option that takes none.
Call split_call(const Arguments& arguments, std::span<const VerbOption> table);

// The verbs, each with what follows its word; they return the exit status
// and raise UsageError for arguments they cannot take.
int import_verb(const Call& call, VerbSurroundings& surroundings);
int export_verb(const Call& call, VerbSurroundings& surroundings);
int list_verb(const Call& call, VerbSurroundings& surroundings);
int pull_verb(const Call& call, VerbSurroundings& surroundings);
int send_verb(const Call& call, VerbSurroundings& surroundings);
int get_verb(const Call& call, VerbSurroundings& surroundings);
int browse_verb(const Call& call, VerbSurroundings& surroundings);
int set_verb(const Call& call, VerbSurroundings& surroundings);
int names_verb(const Call& call, VerbSurroundings& surroundings);
int show_verb(const Call& call, VerbSurroundings& surroundings);
int listen_verb(const Call& call, VerbSurroundings& surroundings);
int backup_verb(const Call& call, VerbSurroundings& surroundings);
int restore_verb(const Call& call, VerbSurroundings& surroundings);
int diff_verb(const Call& call, VerbSurroundings& surroundings);
int edit_verb(const Call& call, VerbSurroundings& surroundings);

// A whole number from 1 up written in decimal digits only, or nothing.
std::optional<std::int32_t> positive_number(std::string_view text);
// A record number as typed; throws UsageError for anything else.
std::int32_t record_argument(const std::string& text);
// The number after `prefix` ("bank:"), or nothing when `text` is not of that form.
std::optional<std::int32_t> prefixed_number(std::string_view text, std::string_view prefix);

// "1 tone", "3 tones"; `plural` when adding an s will not do.
std::string count_of(std::uint64_t count, std::string_view thing, std::string_view plural = {});

// `text` left-aligned in a column of `width`, with at least one space after it.
std::string padded(const std::string& text, std::size_t width);

// A record number right-aligned in a column of five.
std::string record_column(std::uint64_t number);

// A memory 1-64 as typed, as the location 0-63; UsageError for anything else.
std::int16_t memory_argument(const std::string& text);

// Record number `record` (from 1) to send, show or compare; throws Error when
// the file holds no such record or only an emptied slot there.
Tone stored_tone(std::int32_t record);

// The index of the first record of the next whole bank at or after index
// `records`: where a memory image goes, emptied slots padding up to it.
std::uint64_t next_bank_start(std::uint64_t records);

// The name padded with spaces to 16 characters, for a column.
std::string padded_name(const Tone& tone);

// "record 4" or "records 4-6".
std::string records_text(std::uint64_t first, std::uint64_t last);

// The library's hash of the record's bytes.
struct ToneHash {
    std::size_t operator()(const Tone& tone) const {
        return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(tone.data()), tone.size()));
    }
};

// Every one of `records` (the whole bank file) by its tone, to the first
// record number that holds it: how tones already in the bank are recognised.
std::unordered_map<Tone, std::uint64_t, ToneHash> records_by_tone(const std::vector<Tone>& records);

// The same for the tones of `wanted` only: the bank is gone through once and
// nothing is kept of the records that are none of them.
std::unordered_map<Tone, std::uint64_t, ToneHash> records_by_tone(const std::vector<Tone>& records,
                                                                  const std::vector<Tone>& wanted);

// "Pulling [########........................] 16/64" on err(), redrawn in
// place on a terminal; elsewhere a line at every quarter, so a log stays short.
void show_progress(VerbSurroundings& surroundings, std::string_view doing, int done, int total);

// Where a run of exchanges stopped, and why.
struct TransferStop {
    int item = 0;                    // the one under way, from 0
    std::optional<std::string> cut;  // the message of the transfer cut short; none: a signal
    int status = 0;                  // the exit status it gives

    // "WHAT: message", or "interrupted at WHAT" after a signal.
    std::string text(const std::string& what) const { return cut ? what + ": " + *cut : "interrupted at " + what; }
};

// Runs step(0) to step(count - 1) under a progress bar (show_progress). A
// transfer cut short or a signal stops the run; the bar's line is then ended
// and the stop returned. Nothing: every step was done.
std::optional<TransferStop> transfer_each(VerbSurroundings& surroundings, std::string_view doing, int count,
                                          const std::function<void(int)>& step);

// Throws UsageError when `path` is one of czlib's own files, by its name or
// through a symbolic or hard link: a file the user names never replaces one.
void refuse_own_file(const std::string& path);

// Throws unless CZPATCH.DAT may grow to `records` records: the record numbers
// of libraries and dialogues stop at 32767.
void check_room_for(std::uint64_t records);

// Takes the collection lock for a change to `file` by verb `verb`. While
// another czlib holds it, says so once on err and waits up to
// surroundings.lock_wait(); then FileError: nothing was changed. With `keys`
// (a connected keyboard, which holds the signals) a key or a signal also ends
// the wait.
CollectionLock lock_for_verb(VerbSurroundings& surroundings, const char* verb, const std::string& file,
                             KeySource* keys = nullptr);

// Backs up CZPATCH.DAT once, then writes `tones` as the records from index
// `first` on in one write; a failed write puts the bank back as it was and
// says so. The caller holds the lock.
void store_records(std::uint64_t first, const std::vector<Tone>& tones);

}  // namespace czlib::verbs
