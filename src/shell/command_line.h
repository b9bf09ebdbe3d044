#pragma once
// The command line, read with getopt_long as other programs read theirs:
// czlib's own options (short and long forms, "--opt VALUE" and "--opt=VALUE")
// may stand anywhere before "--"; after a verb word, that verb's own options
// are taken too. What remains are the DOS forms (nothing, "/load", a channel
// 1-16, a channel and "/load") or a verb and its arguments.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/verbs/verbs.h"
#include "core/numbering.h"

namespace czlib {

struct CommandLine {
    std::optional<std::string> midi_port;  // -m PORT, --midi PORT, --midi=PORT
    std::chrono::microseconds pace{0};           // --pace=MS: a pause after each byte sent
    std::chrono::microseconds message_pause{0};  // --message-pause=MS: a pause after each message sent
    std::optional<std::chrono::milliseconds> timeout;  // --timeout=SECONDS: the longest wait for the instrument
    std::optional<cz::Model> instrument;  // --instrument=MODEL: the model at the other end, kept for the collection
    Handshake handshake = Handshake::automatic;  // --handshake=combined|stepwise|auto
    bool clear_names = false;  // --clear-names: a change of model clears another model's names unasked
    bool yes = false;  // --yes: an exchange that risks the instrument goes on unasked
    bool list_midi = false;
    bool help = false;
    bool version = false;
    // The verb, when the first operand names one, with its options read and
    // checked; what it cannot take is in its refusal, for it to say.
    std::optional<VerbCall> verb;
    // What remains, in order. After a verb word, the verb's options come first,
    // each as "--name" or "--name=VALUE" as given, then "--" when an operand
    // begins with '-' (other than "-" itself), then the operands.
    std::vector<std::string> arguments;
};

// Takes czlib's options out of the arguments (program name excluded).
// Throws UsageError for an option of czlib's own it cannot take.
CommandLine parse_command_line(const std::vector<std::string>& args);

// Runs the verb words[0] with the words after it, read as the command line
// reads what follows a verb, without czlib's own options: scripts and tests
// give a verb this way.
int run_verb(const std::vector<std::string>& words, VerbSurroundings& surroundings);

struct StartupRequest {
    // The channel given on the command line, to be stored; none: read it from the file.
    std::optional<Channel> channel;
    // Scan the instrument's names instead of reading CZPATCH.NAM.
    bool scan_names = false;
};

// Reads the DOS forms. A channel that is not a whole number 1-16 is refused
// with UsageError, and so is a first word that is not a verb, naming the
// verb nearest to it.
StartupRequest interpret_startup_arguments(const std::vector<std::string>& arguments);

// "help" and "help VERB": the text to show, all of --help or the verb's
// lines; none when the arguments ask for no help. A word after "help" that
// names no verb is refused with UsageError.
std::optional<std::string> help_request(const std::vector<std::string>& arguments);

// The text of --help.
std::string usage_text();

// The short lines printed after a usage error: the forms of the command line
// and where the whole text is.
std::string usage_hint();

}  // namespace czlib
