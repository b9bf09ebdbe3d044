#pragma once
// Errors in commands/: thrown (core/errors.h) to one reporter, the menu loop or run_verb; caught only to go on and say what was done.
//
// The command line of its own beside the menu: `czlib VERB ARGUMENTS...`
// imports and exports .syx files, lists the patch bank and pulls the whole
// memory of the instrument, for scripts and for the shell. Each verb reports
// on standard output, its failures on standard error, and ends with an exit
// status from core/exit_status.h.

#include <chrono>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "commands/verbs/verb_text.h"
#include "core/machine.h"
#include "core/sound_output.h"
#include "core/numbering.h"
#include "platform/files/files.h"

namespace czlib {

// Whether `word`, the first argument, names a verb.
bool is_verb(std::string_view word);

// The instruments an export is written for.
enum class ExportModel { cz1, cz101 };

// Each verb's own options as the command line gave them, read and checked.
struct ImportOptions {
    bool keep_duplicates = false;  // --keep-duplicates
    bool raw = false;              // --raw: the files are raw dumps of tones
};
struct ExportOptions {
    ExportModel model = ExportModel::cz1;  // --model=cz1|cz101
    bool convert = false;                  // --convert: clear what the CZ-101 family cannot play as meant
    bool verbose = false;                  // --verbose: name every record that holds CZ-1 nibbles, not only the first few
};
struct RestoreOptions {
    bool yes = false;  // --yes: asked already
    bool no_keep = false;  // --no-keep: the tones replaced are not kept in the bank
};
// Where browse and the editor let a tone be heard (--audition): the
// instrument (its edit buffer), this computer, or both.
enum class AuditionWhere : std::uint8_t { instrument, here, both };
struct EditOptions {
    // --memory=M: that memory instead of a record, as typed; read with the
    // instrument's own panel numbers when the verb runs.
    std::optional<std::string> memory;
    bool no_send = false;  // --no-send
    bool no_keep = false;  // --no-keep: s keeps no tone it replaces, and asks first
    std::optional<std::string> audition_memory;  // --audition-memory=N: heard there, on a model without an edit buffer
    std::optional<AuditionWhere> audition;       // --audition; none: the instrument, here without a MIDI port
    std::string audio = "default";               // --audio=DEVICE: the ALSA PCM played here
};
struct SendOptions {
    bool audition = false;                       // --audition: to be heard, as without MEMORY
    std::optional<std::string> audition_memory;  // --audition-memory=N, as for edit
    bool no_keep = false;  // --no-keep: the tone replaced is not kept in the bank
};
struct BrowseOptions {
    std::optional<std::string> audition_memory;  // --audition-memory=N, as for edit
    bool no_keep = false;  // --no-keep: a store keeps no tone it replaces, and asks first
    std::optional<AuditionWhere> audition;       // --audition, as for edit
    std::string audio = "default";               // --audio, as for edit
};
struct ShowOptions {
    std::optional<std::string> memory;  // --memory=M: a fresh download of that memory instead of a record
};
struct PullOptions {
    bool presets = false;  // --presets: the model's presets too, into banks of their own
    bool cartridge = false;  // --cartridge: the memories of the cartridge in its slot, into banks of their own
};
struct ListOptions {
    bool check = false;  // --check: the values beyond any panel instead of the names
};
struct SetOptions {
    bool list = false;  // --list
};
struct RenderOptions {
    std::optional<std::string> output;  // -o FILE|DIR|-
    std::vector<int> notes{60};         // --note=N, --chord=N,N,... or --phrase=N,N,...: MIDI notes, C4 = 60
    bool in_turn = false;               // --phrase: the notes one after another, each held --hold
    int velocity = 100;                 // --velocity=1-127
    double hold = 1.0;                  // --hold=SECONDS: how long the keys are down
    std::optional<double> length;       // --length=SECONDS: the whole file; none: until the sound has died away
    double tune = 440.0;                // --tune=HZ: A4
    int rate = 40000;                   // --rate=HZ
};
struct PlayOptions {
    RenderOptions sound;            // as render's, -o aside
    std::string audio = "default";  // --audio=DEVICE: the ALSA PCM
};
// None: no option given, each at its default.
using VerbOptions = std::variant<std::monostate, ImportOptions, ExportOptions, RestoreOptions, EditOptions, SetOptions, ListOptions,
                                 ShowOptions, PullOptions, BrowseOptions, SendOptions, RenderOptions, PlayOptions>;

// An option a verb takes after its word, in its long form only.
struct VerbOption {
    const char* name;  // without the "--"
    bool takes_value;  // --name=VALUE or --name VALUE
    // Sets the option in `options` (from `value` when it takes one); throws
    // UsageError for a value the verb cannot take.
    void (*take)(VerbOptions& options, std::string_view value);
    char letter = 0;  // its short form as well ('o': -o VALUE), or none
};

// A verb as the command line gives it.
struct VerbCall {
    std::string word;
    VerbOptions options;
    std::vector<std::string> operands;
    // What is wrong with the options given, said as the verb's usage error
    // before it runs: an option it does not take or a value it cannot.
    std::optional<std::string> refusal;
};

// The options verb `word` takes; none for a word that names no verb.
std::span<const VerbOption> verb_options(std::string_view word);

// The lines of --help that describe the verbs.
std::string verb_usage_text();

// The lines of --help that describe verb `word` ("czlib help VERB"), or none
// for a word that names no verb.
std::optional<std::string> verb_help(std::string_view word);

// The word of the verb nearest to `word` by edit distance, "help" among them:
// what a mistyped verb was meant to be.
std::string nearest_verb(std::string_view word);

// What a full-screen verb needs of the MIDI port: one it cannot do without,
// or one it uses when there is one (the bank is edited and browsed without).
enum class PortUse { needed, if_found };

// What a verb reaches the world through; tests stand in for each part.
class VerbSurroundings {
public:
    virtual ~VerbSurroundings() = default;
    virtual std::ostream& out() = 0;
    virtual std::ostream& err() = 0;
    // Whether err() is a terminal, where a progress bar redraws itself: what
    // the stream says of itself (verbs::is_terminal), as for every report.
    bool err_is_terminal() { return verbs::is_terminal(err()); }
    // Whether standard input is a terminal, where a person can be asked.
    virtual bool input_is_terminal() = 0;
    // Opens the MIDI port, resets the interface and takes the keyboard that
    // can cut an exchange short; both stay open as long as the surroundings.
    // Throws PortError naming the port.
    virtual Machine connect() = 0;
    // Connects as connect() does, with the terminal taken over as a full
    // screen of 80 x 24 for a view instead of the verb's keyboard. Throws
    // Error when the terminal cannot be used. With PortUse::if_found a
    // missing port is no failure: has_midi_port() then says so, and every
    // exchange through the machine fails.
    virtual Machine connect_full_screen(PortUse use) = 0;
    // Whether the machine connected last has a MIDI port.
    virtual bool has_midi_port() const { return true; }
    // Gives the terminal back as it was, so that what the verb says next is
    // seen; the Machine of connect_full_screen is then no longer to be used.
    virtual void leave_full_screen() {}
    // How long a change waits for another czlib to finish its own before it
    // gives up (exit status 1): --timeout, 10 s without it.
    virtual std::chrono::milliseconds lock_wait() { return std::chrono::seconds(10); }
    // What every step of the verb's changes passes through (platform/files:
    // FileSteps); a test makes one fail.
    virtual FileSteps& file_steps() { return plain_file_steps(); }

    // Where the machines of connect() note that the instrument answered on
    // another channel than czlib's; run_verb says so once, after the verb.
    AnswerChannelNote answer_channel;
    // The model the machines of connect() talk to, and how they hand over a
    // download's go-ahead. run_verb sets the model from chosen_instrument or
    // CZMODEL.DAT; when neither names one it stays as it is (the CZ-1).
    cz::Model instrument = cz::Model::cz1;
    Handshake handshake = Handshake::automatic;
    // The model --instrument named, which run_verb keeps for the collection.
    std::optional<cz::Model> chosen_instrument;
    // --clear-names: a change of model that clears the name table is not asked about.
    bool clear_names = false;
    // --yes: an exchange in a form the model is reported to crash on goes on unasked.
    bool yes = false;
    // Asks before such an exchange; run_verb sets it for the run.
    RiskyFormGate* risky_form_gate = nullptr;
    // A key typed on the terminal in answer to a question the verb has put on
    // err() before anything is connected; asked only when input_is_terminal().
    // Key{} (no key, which answers no) where no keyboard stands in.
    virtual Key terminal_answer() { return {}; }
    // This computer's sound output `device` at `rate` Hz. Throws SoundError
    // naming the device and why; where none stands in, there is none.
    virtual std::unique_ptr<SoundOutput> open_sound(const std::string& device, int /*rate*/) {
        throw SoundError("there is no sound output '" + device + "' here");
    }
    // The keyboard on which a key stops what play plays (a signal counts as
    // one); none where no keyboard stands in.
    virtual std::unique_ptr<KeySource> stop_keys() { return nullptr; }

protected:
    // A machine of these surroundings on `console` and `port`.
    Machine machine_on(Console& console, MpuPort& port, AnswerWait answer_wait = {}) {
        Machine machine{console, port, answer_wait, &answer_channel};
        machine.instrument = instrument;
        machine.handshake = handshake;
        machine.risky_form_gate = risky_form_gate;
        return machine;
    }
};

// Runs the verb of `call`, or says what is wrong with its options; ends as
// streams_reached says.
int run_verb(const VerbCall& call, VerbSurroundings& surroundings);

// `status`, once what went to `out` and `err` has reached them; when either
// could not be written (a full disk) `failure_status` (a status after a signal
// stays), with standard output's failure said on `err`, after `said` ("czlib
// list: "), while `err` can still be written. A pipe closed by its reader
// never gets here: SIGPIPE, left at its default, ends czlib first, quietly.
int streams_reached(std::ostream& out, std::ostream& err, std::string_view said, int status, int failure_status);

}  // namespace czlib
