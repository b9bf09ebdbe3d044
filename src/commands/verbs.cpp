/*
 * Runs the command-line verbs: run_verb looks the first argument up in one table, calls the verb's
 * function with the rest and turns whatever it throws into a message and an exit status. The table
 * also feeds is_verb and the usage text, so the three agree. Verbs reach the streams and the
 * instrument only through VerbSurroundings, which ProcessSurroundings provides for a real process.
 * The verbs namespace holds the number, name and record helpers, and the list verb.
 */
#include "commands/verbs.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <iostream>

#include "commands/verb_common.h"
#include "link/mpu.h"
#include "platform/files.h"
#include "platform/midi_ports.h"
#include "platform/sim_port.h"
#include "platform/stdin_keyboard.h"
#include "store/patch_bank.h"

namespace czlib {

namespace {

using verbs::Arguments;

// One row of the table. The int that run returns becomes the exit status; failures are thrown
// instead and given a status in run_verb.
struct Verb {
    const char* word;
    const char* synopsis;
    const char* summary;
    int (*run)(const Arguments&, VerbSurroundings&);
};

// A new row is enough to make a verb known, runnable and listed in the usage text, in this order.
// A summary of more than one line must indent its later lines to the summary column itself.
constexpr Verb verb_table[] = {
    {"import", "import FILE... [--keep-duplicates]", "append the tones of .syx files to CZPATCH.DAT", verbs::import_verb},
    {"export", "export FILE.syx WHAT", "write records as CZ-1 tone messages; WHAT is a record N,\n"
                                       "                   a range FIRST-LAST, bank:B or lib:L", verbs::export_verb},
    {"list", "list [bank:B]", "list the records of CZPATCH.DAT, number and name", verbs::list_verb},
    {"pull", "pull [CHANNEL]", "download the 64 memories of the CZ-1 into a new bank", verbs::pull_verb},
};

// The pointer leads into the constant table, so it stays valid for the whole run; nullptr means no
// such word. Matching is exact, case included.
const Verb* find_verb(std::string_view word) {
    auto verb = std::find_if(std::begin(verb_table), std::end(verb_table), [&](const Verb& v) { return v.word == word; });
    return verb == std::end(verb_table) ? nullptr : verb;
}

class ProcessSurroundings : public VerbSurroundings {
public:
    explicit ProcessSurroundings(std::optional<std::string> midi_port) : midi_port_(std::move(midi_port)) {}

    std::ostream& out() override { return std::cout; }
    std::ostream& err() override { return std::cerr; }
    bool err_is_terminal() override { return ::isatty(STDERR_FILENO) == 1; }

    // Opens the port, resets it and only then creates the keyboard, so a port that fails leaves no
    // keyboard behind. This object keeps owning both.
    Machine connect() override {
        port_ = midi_port_ ? open_midi_port(*midi_port_) : open_default_midi_port();
        // The menu shows the stand-in in its banner; a verb would store made-up tones unnoticed.
        if (!midi_port_ && is_sim_port_name(port_->name()))
            throw PortError("no raw MIDI port found (--list-midi lists them); give --midi=PORT, or --midi=sim "
                            "for the simulated CZ-1");
        mpu_reset(*port_);
        keyboard_ = std::make_unique<StdinKeyboard>();
        return Machine{*keyboard_, *port_};
    }

private:
    std::optional<std::string> midi_port_;
    std::unique_ptr<MpuPort> port_;
    std::unique_ptr<StdinKeyboard> keyboard_;  // let go before the port
};

}  // namespace

bool is_verb(std::string_view word) { return find_verb(word) != nullptr; }

std::string verb_usage_text() {
    std::string text = "\nVerbs, for the shell and for scripts (exit status 0 done, 1 failed, 2 usage):\n";
    for (const Verb& verb : verb_table) {
        std::string synopsis = std::string("  ") + verb.synopsis;
        // Summaries start after 19 characters. "  list [bank:B]" has 15 and gets 4 spaces; a
        // synopsis of 19 or more, such as import's, puts its summary on the next line.
        text += synopsis.size() < 19 ? synopsis + std::string(19 - synopsis.size(), ' ') : synopsis + "\n" + std::string(19, ' ');
        text += std::string(verb.summary) + "\n";
    }
    return text;
}

std::unique_ptr<VerbSurroundings> process_surroundings(std::optional<std::string> midi_port) {
    return std::make_unique<ProcessSurroundings>(std::move(midi_port));
}

int run_verb(const std::vector<std::string>& arguments, VerbSurroundings& surroundings) {
    const Verb* verb = arguments.empty() ? nullptr : find_verb(arguments.front());
    if (!verb) {
        surroundings.err() << "czlib: no such verb" << (arguments.empty() ? "" : " '" + arguments.front() + "'") << "\n";
        return verb_usage_error;
    }
    std::ostream& err = surroundings.err();
    // The specific handlers must stay ahead of std::exception, which would otherwise take those
    // derived from it and lose the usage line or the signal's status.
    try {
        return verb->run(Arguments(arguments.begin() + 1, arguments.end()), surroundings);
    } catch (const verbs::UsageProblem& problem) {
        err << "czlib " << verb->word << ": " << problem.what() << "\nUsage: czlib " << verb->synopsis << "\n";
        return verb_usage_error;
    } catch (const Interrupted& signal) {
        err << "czlib " << verb->word << ": " << signal.what() << "\n";
        // The shell's convention for a process ended by a signal: SIGINT, number 2, gives 130.
        return 128 + signal.signal_number;
    } catch (const std::exception& failure) {
        err << "czlib " << verb->word << ": " << failure.what() << "\n";
        return verb_failed;
    }
}

namespace verbs {

// Digits only, so "+5", "-1" and " 5" give nothing, while "007" gives 7. Zero is refused, and so
// is anything past 2147483647, which from_chars reports as out of range.
std::optional<std::int32_t> positive_number(std::string_view text) {
    std::int32_t number = 0;
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (failure != std::errc() || end != text.data() + text.size() || number < 1) return std::nullopt;
    return number;
}

// "bank:3" with the prefix "bank:" gives 3; "bank:" alone leaves an empty text, which
// positive_number refuses.
std::optional<std::int32_t> prefixed_number(std::string_view text, std::string_view prefix) {
    if (!text.starts_with(prefix)) return std::nullopt;
    return positive_number(text.substr(prefix.size()));
}

std::string printable_name(const Tone& tone) {
    std::string name;
    for (std::uint8_t byte : tone_name(tone)) name += byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '.';
    // For a name of blanks only, find_last_not_of returns npos, and npos + 1 wraps to 0, so the
    // whole name is erased.
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
}

bool is_emptied_slot(const Tone& tone) {
    return std::all_of(tone.begin(), tone.end(), [](std::uint8_t byte) { return byte == 0; });
}

// Without a plural given, an "s" is added: 0 gives "0 records", 1 gives "1 record".
std::string count_of(std::uint64_t count, std::string_view thing, std::string_view plural) {
    if (count == 1) return "1 " + std::string(thing);
    return std::to_string(count) + " " + (plural.empty() ? std::string(thing) + "s" : std::string(plural));
}

// Right-aligned in five columns, enough for 32767; 42 gets three spaces before it. A longer number
// is printed whole, since the test keeps the unsigned subtraction from wrapping.
std::string record_column(std::uint64_t number) {
    std::string text = std::to_string(number);
    return std::string(text.size() < 5 ? 5 - text.size() : 0, ' ') + text;
}

// Takes the total after the addition, not the number added, and must be called before anything is
// written for its "nothing was changed" to hold. Exactly 32767 records still pass.
void check_room_for(std::uint64_t records) {
    if (records > static_cast<std::uint64_t>(most_records_offered))
        throw Error(std::string(patch_file) + " would grow to " + std::to_string(records) +
                    " records, past 32767, the last record number a library can hold; nothing was changed");
}

void store_records(std::uint64_t first, const std::vector<Tone>& tones) {
    // Stays outside the try: if the backup itself fails, the message must not claim that it holds
    // the old bank.
    backup_patches();
    try {
        // Written one at a time, so a failure part way leaves the earlier records changed; the
        // error then points to the backup.
        for (std::size_t i = 0; i < tones.size(); ++i) write_patch(static_cast<std::int32_t>(first + i), tones[i]);
    } catch (const FileError& failure) {
        throw Error(std::string(failure.what()) + "; " + patch_backup_file + " holds the bank as it was before");
    }
}

int list_verb(const Arguments& arguments, VerbSurroundings& surroundings) {
    if (arguments.size() > 1) throw UsageProblem("too many arguments");
    std::optional<std::int32_t> bank;
    if (!arguments.empty()) {
        bank = prefixed_number(arguments[0], "bank:");
        if (!bank) throw UsageProblem("'" + arguments[0] + "' is not a bank: give bank:B, B from 1");
    }
    // Tells a missing file from an empty one: the first is an error, the second lists nothing and
    // succeeds unless a bank was asked for.
    if (!file_length(patch_file)) throw FileError(patch_file, "open", ENOENT);
    std::uint64_t count = record_count();
    std::uint64_t first = 0, end = count;
    if (bank) {
        // Banks count from 1 and record indexes from 0, so bank 1 starts at index 0. The widening
        // comes before the multiplication, so a huge bank number cannot overflow.
        first = static_cast<std::uint64_t>(*bank - 1) * records_per_bank;
        if (first >= count)
            throw Error("there is no bank " + std::to_string(*bank) + ": " + patch_file + " holds " +
                        count_of(count, "record"));
        // The last bank may be only partly filled, so the end is held to the record count.
        end = std::min<std::uint64_t>(count, first + records_per_bank);
    }
    std::ostream& out = surroundings.out();
    for (std::uint64_t index = first; index < end; ++index) {
        Tone tone;
        (void)read_patch(static_cast<std::int32_t>(index), tone);
        out << record_column(index + 1) << "  " << (is_emptied_slot(tone) ? "(emptied slot)" : printable_name(tone)) << "\n";
    }
    return verb_done;
}

}  // namespace verbs

}  // namespace czlib
