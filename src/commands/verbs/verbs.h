#pragma once
// The command line of its own beside the menu: `czlib VERB ARGUMENTS...`
// imports and exports .syx files, lists the patch bank and pulls the whole
// memory of the instrument, for scripts and for the shell. Each verb reports
// on standard output, its failures on standard error, and ends with an exit
// status from core/exit_status.h.

#include <chrono>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/machine.h"

namespace czlib {

// Whether `word`, the first argument, names a verb.
bool is_verb(std::string_view word);

// An option a verb takes after its word, in its long form only.
struct VerbOption {
    const char* name;  // without the "--"
    bool takes_value;  // --name=VALUE or --name VALUE
};

// The options verb `word` takes; none for a word that names no verb.
std::span<const VerbOption> verb_options(std::string_view word);

// The lines of --help that describe the verbs.
std::string verb_usage_text();

// What a verb reaches the world through; tests stand in for each part.
class VerbSurroundings {
public:
    virtual ~VerbSurroundings() = default;
    virtual std::ostream& out() = 0;
    virtual std::ostream& err() = 0;
    // Whether err() is a terminal, where a progress bar redraws itself.
    virtual bool err_is_terminal() = 0;
    // Whether standard input is a terminal, where a person can be asked.
    virtual bool input_is_terminal() = 0;
    // Opens the MIDI port, resets the interface and takes the keyboard that
    // can cut an exchange short; both stay open as long as the surroundings.
    // Throws PortError naming the port.
    virtual Machine connect() = 0;
    // Connects as connect() does, with the terminal taken over as a full
    // screen of 80 x 24 for a view instead of the verb's keyboard. Throws
    // Error when the terminal cannot be used.
    virtual Machine connect_full_screen() = 0;
    // Gives the terminal back as it was, so that what the verb says next is
    // seen; the Machine of connect_full_screen is then no longer to be used.
    virtual void leave_full_screen() {}
    // How long a change waits for another czlib to finish its own before it
    // gives up (exit status 1): --timeout, 10 s without it.
    virtual std::chrono::milliseconds lock_wait() { return std::chrono::seconds(10); }
};

// Runs the verb arguments[0] with the rest of its arguments; the options
// czlib takes anywhere (--midi=PORT) have been taken out already. The verb's
// own options stand as "--name" or "--name=VALUE" before its operands (or
// before "--"), as parse_command_line leaves them; "-" alone is an operand.
int run_verb(const std::vector<std::string>& arguments, VerbSurroundings& surroundings);

}  // namespace czlib
