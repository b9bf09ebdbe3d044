#include "shell/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "commands/verbs/verbs.h"
#include "core/errors.h"
#include "core/shown_name.h"

namespace czlib {

namespace {

// getopt_long's codes for the options without a short form, and the first
// code of the options of the verb in hand.
// Long forms never share a short form's code, so that an error's optopt tells
// the two apart (0 or 0x100 up: a long option).
enum : int {
    help_code = 0x100,
    version_code,
    midi_code,
    list_midi_code,
    pace_code,
    message_pause_code,
    timeout_code,
    instrument_code,
    handshake_code,
    clear_names_code,
    yes_code,
    first_verb_code = 0x200
};

constexpr const char short_options[] = "-:hVm:";  // "-": operands come back in order, as code 1
constexpr const char operands_only[] = "-:";

const std::vector<option> own_options{
    {"help", no_argument, nullptr, help_code},
    {"version", no_argument, nullptr, version_code},
    {"midi", required_argument, nullptr, midi_code},
    {"list-midi", no_argument, nullptr, list_midi_code},
    {"pace", required_argument, nullptr, pace_code},
    {"message-pause", required_argument, nullptr, message_pause_code},
    {"timeout", required_argument, nullptr, timeout_code},
    {"instrument", required_argument, nullptr, instrument_code},
    {"handshake", required_argument, nullptr, handshake_code},
    {"clear-names", no_argument, nullptr, clear_names_code},
    {"yes", no_argument, nullptr, yes_code},
};

cz::Model instrument_value(std::string_view text) {
    if (std::optional<cz::Model> model = cz::model_named(text)) return *model;
    throw UsageError("--instrument takes one of " + cz::model_script_names() + ", not '" + shown_name(text) + "'");
}

Handshake handshake_value(std::string_view text) {
    if (text == "combined") return Handshake::combined;
    if (text == "stepwise") return Handshake::stepwise;
    if (text == "auto") return Handshake::automatic;
    throw UsageError("--handshake takes combined, stepwise or auto, not '" + shown_name(text) + "'");
}

// The value of `option`: a decimal, fractions allowed, from 0 (or above 0)
// up to `most`; UsageError otherwise.
double decimal_value(const char* option, std::string_view text, double most, bool zero_allowed) {
    double value = 0;
    auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || failure != std::errc() || end != text.data() + text.size() || !std::isfinite(value) ||
        value < 0 || (!zero_allowed && value == 0) || value > most)
        throw UsageError(std::string("--") + option + " takes a number from " + (zero_allowed ? "0" : "above 0") + " to " +
                         std::to_string(static_cast<int>(most)) + ", not '" + shown_name(text) + "'");
    return value;
}

std::chrono::microseconds milliseconds_value(const char* option, std::string_view text) {
    return std::chrono::microseconds(std::llround(decimal_value(option, text, 1000, true) * 1000));
}

// czlib's options (with `own` only), and those of `verb` when there is one,
// ended as getopt_long wants.
std::vector<option> option_table(std::string_view verb, bool own) {
    std::vector<option> table = own ? own_options : std::vector<option>{};
    std::span<const VerbOption> verb_table = verb_options(verb);
    // A verb's own --yes (restore's) is the verb's; it answers the same questions.
    if (std::any_of(verb_table.begin(), verb_table.end(), [](const VerbOption& o) { return std::string_view(o.name) == "yes"; }))
        std::erase_if(table, [](const option& o) { return std::string_view(o.name) == "yes"; });
    for (std::size_t i = 0; i < verb_table.size(); ++i)
        table.push_back({verb_table[i].name, verb_table[i].takes_value ? required_argument : no_argument, nullptr,
                         first_verb_code + static_cast<int>(i)});
    table.push_back({nullptr, 0, nullptr, 0});
    return table;
}

// The short forms getopt_long takes: czlib's (with `own`) and those of `verb`.
std::string short_table(std::string_view verb, bool own) {
    std::string table = own ? short_options : operands_only;
    for (const VerbOption& option : verb_options(verb))
        if (option.letter) (table += option.letter) += option.takes_value ? ":" : "";
    return table;
}

bool is_load_option(const std::string& argument) {
    std::string lower = argument;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower == "/load";
}

bool is_digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// The first argument that reads as a negative number: what "-1" was.
std::string negative_number(const std::vector<std::string>& arguments) {
    auto number = std::find_if(arguments.begin(), arguments.end(),
                               [](const std::string& a) { return a.size() > 1 && a[0] == '-' && is_digits(a.substr(1)); });
    return number == arguments.end() ? std::string("-") : *number;
}

// What an option the verb in hand cannot take is, as its usage error says it:
// `given` is the option as typed, without its value.
std::string verb_refusal(std::string_view verb, const std::string& given, bool value_missing) {
    std::span<const VerbOption> table = verb_options(verb);
    const auto option = std::find_if(table.begin(), table.end(), [&](const VerbOption& o) {
        return given == std::string("--") + o.name || (o.letter && given == std::string{'-', o.letter});
    });
    if (option == table.end()) return "unknown option '" + shown_name(given) + "'";  // an abbreviation included
    return "option '" + shown_name(given) + (value_missing ? "' needs a value" : "' takes no value");
}

// Reads `args` with getopt_long: czlib's own options into `line` when
// `own_options`, and after a verb word that verb's options into line.verb.
CommandLine parse(const std::vector<std::string>& args, bool own_options) {
    // getopt_long wants writable C strings behind argv, the program name first.
    std::vector<std::string> storage{"czlib"};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : storage) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(storage.size());

    CommandLine line;
    std::string verb;
    std::vector<std::string> verb_given;  // the verb's options, as "--name[=VALUE]"
    std::vector<std::string> operands;
    // The first option the verb does not take, and the first value it cannot:
    // the first of these is what the verb refuses.
    std::optional<std::string> unknown_option, bad_value;
    std::vector<option> table = option_table(verb, own_options);
    std::string shorts = short_table(verb, own_options);
    auto take_operand = [&](const std::string& operand) {
        if (operands.empty() && verb.empty() && is_verb(operand)) {
            verb = operand;
            line.verb.emplace().word = verb;
            table = option_table(verb, own_options);  // getopt_long reads the table afresh at every call
            shorts = short_table(verb, own_options);
        } else {
            operands.push_back(operand);
        }
    };

    optind = 0;  // 0, not 1: glibc starts over completely, a cluster of short options included
    opterr = 0;  // the messages are ours
    for (;;) {
        int index = -1;
        const int code = getopt_long(argc, argv.data(), shorts.c_str(), table.data(), &index);
        if (code == -1) break;
        switch (code) {
        case 1:
            take_operand(optarg);
            break;
        case 'h':
        case help_code:
            line.help = true;
            break;
        case 'V':
        case version_code:
            line.version = true;
            break;
        case 'm':
        case midi_code:
            line.midi_port = optarg;
            if (line.midi_port->empty()) throw UsageError("--midi needs a port name");
            break;
        case list_midi_code:
            line.list_midi = true;
            break;
        case pace_code:
            line.pace = milliseconds_value("pace", optarg);
            break;
        case message_pause_code:
            line.message_pause = milliseconds_value("message-pause", optarg);
            break;
        case timeout_code:
            line.timeout = std::chrono::milliseconds(std::llround(decimal_value("timeout", optarg, 3600, false) * 1000));
            break;
        case instrument_code:
            line.instrument = instrument_value(optarg);
            break;
        case handshake_code:
            line.handshake = handshake_value(optarg);
            break;
        case clear_names_code:
            line.clear_names = true;
            break;
        case yes_code:
            line.yes = true;
            break;
        case ':':
        case '?': {
            const bool short_form = optopt > 0 && optopt < 0x100;
            // A long option's argument is the one just passed.
            const std::string& given = storage[static_cast<std::size_t>(std::min(optind, argc) - 1)];
            std::string text = short_form ? std::string("-") + static_cast<char>(optopt) : given.substr(0, given.find('='));
            if (!verb.empty()) {
                // An option given to a verb reaches it as given, and the verb says what is wrong with it.
                verb_given.push_back(text);
                if (!unknown_option) unknown_option = verb_refusal(verb, text, code == ':');
            } else if (short_form && std::isdigit(optopt)) {
                throw UsageError(channel_refusal(negative_number(storage)));  // "-1": meant as a channel
            } else if (code == ':') {
                throw UsageError("option '" + shown_name(text) + "' needs a value");
            } else {
                throw UsageError("unknown option '" + shown_name(text) + "'");
            }
            break;
        }
        default: {
            const std::span<const VerbOption> verb_table = verb_options(verb);
            const VerbOption& option = code >= first_verb_code
                                           ? verb_table[static_cast<std::size_t>(code - first_verb_code)]
                                           : *std::find_if(verb_table.begin(), verb_table.end(),
                                                           [&](const VerbOption& o) { return o.letter == code; });
            verb_given.push_back(std::string("--") + option.name + (option.takes_value ? std::string("=") + optarg : ""));
            try {
                option.take(line.verb->options, option.takes_value ? optarg : "");
            } catch (const UsageError& refused) {
                if (!bad_value) bad_value = refused.what();
            }
            break;
        }
        }
    }
    for (int i = optind; i < argc; ++i) take_operand(storage[static_cast<std::size_t>(i)]);  // after "--"

    if (line.verb) {
        line.verb->operands = operands;
        line.verb->refusal = unknown_option ? unknown_option : bad_value;
        line.arguments.push_back(verb);
        line.arguments.insert(line.arguments.end(), verb_given.begin(), verb_given.end());
        bool dashed = std::any_of(operands.begin(), operands.end(), [](const std::string& o) { return o.size() > 1 && o[0] == '-'; });
        if (dashed) line.arguments.push_back("--");
    }
    line.arguments.insert(line.arguments.end(), operands.begin(), operands.end());
    return line;
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& args) {
    CommandLine line = parse(args, true);
    if (line.clear_names && !line.instrument) throw UsageError("--clear-names goes with --instrument=MODEL");
    return line;
}

std::optional<std::string> help_request(const std::vector<std::string>& arguments) {
    if (arguments.empty() || arguments[0] != "help") return std::nullopt;
    if (arguments.size() == 1) return usage_text();
    if (arguments.size() > 2) throw UsageError("help takes at most one verb");
    if (std::optional<std::string> help = verb_help(arguments[1])) return help;
    throw UsageError("'" + shown_name(arguments[1]) + "' is not a verb; did you mean '" + nearest_verb(arguments[1]) + "'?");
}

int run_verb(const std::vector<std::string>& words, VerbSurroundings& surroundings) {
    if (!words.empty() && is_verb(words.front())) return run_verb(*parse(words, false).verb, surroundings);
    VerbCall none;  // run_verb says there is no such verb
    if (!words.empty()) none.word = words.front();
    return run_verb(none, surroundings);
}

StartupRequest interpret_startup_arguments(const std::vector<std::string>& arguments) {
    StartupRequest request;
    if (arguments.empty()) return request;
    if (arguments.size() == 1 && is_load_option(arguments[0])) {
        request.scan_names = true;
        return request;
    }
    // A word, not a number: a verb mistyped.
    if (!arguments[0].empty() && std::isalpha(static_cast<unsigned char>(arguments[0].front())))
        throw UsageError("'" + shown_name(arguments[0]) + "' is not a verb; did you mean '" + nearest_verb(arguments[0]) + "'?");
    request.channel = Channel::of_text(arguments[0]);
    if (!request.channel) throw UsageError(channel_refusal(arguments[0]));
    request.scan_names = arguments.size() > 1 && is_load_option(arguments[1]);
    return request;
}

std::string usage_hint() {
    return "Usage: czlib [OPTIONS] [CHANNEL] [/load]\n"
           "       czlib [OPTIONS] VERB [ARGUMENTS]\n"
           "Try 'czlib --help' for more information.\n";
}

std::string usage_text() {
    return "Usage: czlib [OPTIONS] [CHANNEL] [/load]\n"
           "       czlib [OPTIONS] VERB [ARGUMENTS]\n"
           "Keeps the tones of a Casio CZ-1 over MIDI system exclusive, or of the CZ-101,\n"
           "1000, 3000, 5000 or 230S that --instrument names.\n"
           "\n"
           "  CHANNEL              the CZ-1's MIDI channel, 1-16; stored in CZMIDICH.DAT\n"
           "  /load                read the names of the instrument's 64 tones at start-up\n"
           "  -m, --midi=PORT      the MIDI port: sim, hw:C,D[,S] or a device path\n"
           "      --pace=MS        a pause of MS ms (fractions allowed) after each byte sent\n"
           "      --message-pause=MS  a pause of MS milliseconds after each message sent\n"
           "      --timeout=SECONDS   the longest wait for the CZ-1 (verbs: 10, menu: none)\n"
           "      --instrument=MODEL  the model of the CZ family at the other end: cz1,\n"
           "                          cz101, cz1000, cz3000, cz5000 or cz230s; kept in\n"
           "                          CZMODEL.DAT for later runs (the CZ-1 until one is)\n"
           "      --handshake=FORM    how a download's go-ahead goes: combined (with the\n"
           "                          request), stepwise (after the answer) or auto (as\n"
           "                          the port and the model suit; the default)\n"
           "      --clear-names       with --instrument, clear another model's names in\n"
           "                          CZPATCH.NAM without asking\n"
           "      --yes               go on unasked where an exchange risks the instrument\n"
           "                          (a CZ-1000 through USB MIDI), for scripts\n"
           "      --list-midi      list the raw MIDI ports found and exit\n"
           "  -h, --help           show this text and exit\n"
           "  -V, --version        show the version and exit\n"
           "  --                   what follows is no option\n"
           "Where a verb takes a file, '-' is standard input or output.\n" +
           verb_usage_text();
}

}  // namespace czlib
