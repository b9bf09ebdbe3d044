#include "shell/command_line.h"

#include <algorithm>
#include <cctype>

#include "commands/verbs/verbs.h"
#include "core/errors.h"

namespace czlib {

namespace {

bool is_load_option(const std::string& argument) {
    std::string lower = argument;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower == "/load";
}

std::optional<std::int16_t> channel_number(const std::string& text) {
    if (text.empty() || text.size() > 2 || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    int channel = std::stoi(text);
    if (channel < 1 || channel > 16) return std::nullopt;
    return static_cast<std::int16_t>(channel);
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& args) {
    CommandLine line;
    for (const std::string& arg : args) {
        if (arg.starts_with("--midi=")) {
            line.midi_port = arg.substr(7);
            if (line.midi_port->empty()) throw UsageError("--midi= needs a port name");
        } else if (arg == "--list-midi") {
            line.list_midi = true;
        } else if (arg == "--help") {
            line.help = true;
        } else if (arg == "--version") {
            line.version = true;
        } else if (arg.starts_with("--") && (line.arguments.empty() || !is_verb(line.arguments[0]))) {
            // After a verb the other options are the verb's own to judge.
            throw UsageError("unknown option " + arg);
        } else {
            line.arguments.push_back(arg);
        }
    }
    return line;
}

StartupRequest interpret_startup_arguments(const std::vector<std::string>& arguments) {
    StartupRequest request;
    if (arguments.empty()) return request;
    if (arguments.size() == 1 && is_load_option(arguments[0])) {
        request.scan_names = true;
        return request;
    }
    auto channel = channel_number(arguments[0]);
    if (!channel) throw UsageError("the MIDI channel must be a whole number from 1 to 16, not '" + arguments[0] + "'");
    request.channel = static_cast<std::int16_t>(*channel - 1);
    request.scan_names = arguments.size() > 1 && is_load_option(arguments[1]);
    return request;
}

std::string usage_text() {
    return "Usage: czlib [OPTIONS] [CHANNEL] [/load]\n"
           "       czlib [OPTIONS] VERB [ARGUMENTS]\n"
           "Keeps the tones of a Casio CZ-1 over MIDI system exclusive.\n"
           "\n"
           "  CHANNEL          the instrument's MIDI channel, 1-16; stored in CZMIDICH.DAT\n"
           "  /load            read the names of the instrument's 64 tones at start-up\n"
           "  --midi=PORT      the MIDI port: sim, hw:C,D[,S] or a device path\n"
           "  --list-midi      list the raw MIDI ports found and exit\n"
           "  --help           show this text and exit\n"
           "  --version        show the version and exit\n" +
           verb_usage_text();
}

}  // namespace czlib
