#include "commands/verbs/verbs.h"

#include <algorithm>
#include <ostream>

#include "commands/verbs/verb_call.h"
#include "core/exit_status.h"

namespace czlib {

namespace {

using verbs::Arguments;

// Splits the arguments after the verb's word by the verb's option table.
// Throws UsageError for an option it does not take, a value missing or one
// given to an option that takes none.
verbs::Call split_call(const Arguments& arguments, std::span<const VerbOption> table) {
    verbs::Call call;
    bool options_end = false;
    for (const std::string& argument : arguments) {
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
        const std::string name = argument.substr(2, equals == std::string::npos ? equals : equals - 2);
        auto option = std::find_if(table.begin(), table.end(), [&](const VerbOption& o) { return long_form && o.name == name; });
        if (option == table.end()) throw UsageError("unknown option '" + argument.substr(0, equals) + "'");
        if (option->takes_value && equals == std::string::npos) throw UsageError("option '--" + name + "' needs a value");
        if (!option->takes_value && equals != std::string::npos) throw UsageError("option '--" + name + "' takes no value");
        call.options[name] = equals == std::string::npos ? "" : argument.substr(equals + 1);
    }
    return call;
}

struct Verb {
    const char* word;
    const char* synopsis;
    const char* summary;
    int (*run)(const verbs::Call&, VerbSurroundings&);
    std::span<const VerbOption> options = {};
};

constexpr VerbOption import_options[] = {{"keep-duplicates", false}};
constexpr VerbOption export_options[] = {{"model", true}};
constexpr VerbOption set_options[] = {{"list", false}};
constexpr VerbOption edit_options[] = {{"memory", true}, {"no-send", false}};

constexpr VerbOption restore_options[] = {{"yes", false}};

constexpr Verb verb_table[] = {
    {"import", "import [--keep-duplicates] FILE...", "append the tones of .syx and MIDI files to CZPATCH.DAT", verbs::import_verb,
     import_options},
    {"export", "export [--model=cz1|cz101] FILE.syx WHAT",
     "write records as tone messages for the CZ-1 or the CZ-101 family;\n"
     "                   WHAT is a record N, a range FIRST-LAST, bank:B or lib:L",
     verbs::export_verb, export_options},
    {"list", "list [bank:B]", "list the records of CZPATCH.DAT, number and name", verbs::list_verb},
    {"pull", "pull [CHANNEL]", "download the 64 memories of the CZ-1 into a new bank", verbs::pull_verb},
    {"send", "send N [MEMORY]", "send record N to memory MEMORY (1-64) of the CZ-1, or to its\n"
                                "                   edit buffer to be heard, changing no memory", verbs::send_verb},
    {"get", "get MEMORY", "download one memory (1-64) of the CZ-1 into the next record", verbs::get_verb},
    {"browse", "browse [bank:B]", "a full-screen list of CZPATCH.DAT; the tone the cursor rests on\n"
                                  "                   plays on the CZ-1, Enter stores it into a memory", verbs::browse_verb},
    {"listen", "listen", "append every tone the CZ-1 sends on its own to CZPATCH.DAT,\n"
                         "                   until Ctrl-C or q", verbs::listen_verb},
    {"backup", "backup FILE.syx", "the whole CZ-1, 64 tones and 64 operation memories, into its\n"
                                  "                   own MIDI save image (22,016 bytes)", verbs::backup_verb},
    {"restore", "restore [--yes] FILE.syx", "send such an image back into the CZ-1, after asking", verbs::restore_verb,
     restore_options},
    {"edit", "edit [--no-send] N | --memory=M", "edit record N, or memory M (1-64) of the CZ-1, full screen;\n"
                                                "                   each change plays on the CZ-1 unless --no-send", verbs::edit_verb,
     edit_options},
    {"set", "set N ITEM=VALUE...", "change items of record N (after a backup), all or none;\n"
                                   "                   'set --list [N]' lists the items, ranges and values", verbs::set_verb,
     set_options},
    {"names", "names", "the names of the CZ-1's 64 memories as CZPATCH.NAM keeps them,\n"
                       "                   with their labels A1-H8 and numbers 1-64", verbs::names_verb},
    {"show", "show N", "the analysis of record N (menu choice 3) as plain text", verbs::show_verb},
    {"diff", "diff A B", "the items in which records A and B differ, in the values choice 3 shows", verbs::diff_verb},
};

const Verb* find_verb(std::string_view word) {
    auto verb = std::find_if(std::begin(verb_table), std::end(verb_table), [&](const Verb& v) { return v.word == word; });
    return verb == std::end(verb_table) ? nullptr : verb;
}

}  // namespace

bool is_verb(std::string_view word) { return find_verb(word) != nullptr; }

std::span<const VerbOption> verb_options(std::string_view word) {
    const Verb* verb = find_verb(word);
    return verb ? verb->options : std::span<const VerbOption>{};
}

std::string verb_usage_text() {
    std::string text = "\nVerbs, for the shell and for scripts (exit status 0 done, 1 failed, 2 usage):\n";
    for (const Verb& verb : verb_table) {
        std::string synopsis = std::string("  ") + verb.synopsis;
        text += synopsis.size() < 19 ? synopsis + std::string(19 - synopsis.size(), ' ') : synopsis + "\n" + std::string(19, ' ');
        text += std::string(verb.summary) + "\n";
    }
    return text;
}

int run_verb(const std::vector<std::string>& arguments, VerbSurroundings& surroundings) {
    const Verb* verb = arguments.empty() ? nullptr : find_verb(arguments.front());
    if (!verb) {
        surroundings.err() << "czlib: no such verb" << (arguments.empty() ? "" : " '" + arguments.front() + "'") << "\n";
        return exit_status::usage_error;
    }
    std::ostream& err = surroundings.err();
    try {
        return verb->run(split_call(Arguments(arguments.begin() + 1, arguments.end()), verb->options), surroundings);
    } catch (const UsageError& problem) {
        err << "czlib " << verb->word << ": " << problem.what() << "\nUsage: czlib " << verb->synopsis
            << "\nTry 'czlib --help' for more information.\n";
        return exit_status::usage_error;
    } catch (const Interrupted& signal) {
        err << "czlib " << verb->word << ": " << signal.what() << "\n";
        return exit_status::after_signal(signal.signal_number);
    } catch (const std::exception& failure) {
        err << "czlib " << verb->word << ": " << failure.what() << "\n";
        return exit_status::failed;
    }
}

}  // namespace czlib
