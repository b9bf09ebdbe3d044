#include "shell/verb_surroundings.h"

#include <unistd.h>

#include <iostream>

#include "core/errors.h"
#include "core/mpu_port.h"
#include "core/shown_name.h"
#include "commands/transfer_report.h"
#include "platform/sound/alsa_pcm.h"
#include "platform/terminal/stdin_keyboard.h"
#include "platform/terminal/terminal_console.h"
#include "platform/terminal/interrupt_note.h"
#include "shell/ports.h"

namespace czlib {

namespace {

// What a verb ended by a signal says it changed: nothing, until a change
// of the collection begins to show (its first rename); from then on the
// files renamed, each whole, as it was or as the change made it.
class NotedSteps : public FileSteps {
public:
    explicit NotedSteps(const std::string& verb)
        : said_("czlib " + verb + ": interrupted; "),
          // A file the user names is replaced whole or not at all, and is no file of the collection.
          note_(said_ + (verb == "export" || verb == "backup" ? "nothing in the collection was changed\n" : "nothing was changed\n")) {}
    int before(FileStep step, const std::string& path) override {
        if (step == FileStep::rename) {
            const std::string file = shown_name(path.substr(path.rfind(' ') + 1));
            if (renamed_.find(file) == std::string::npos) renamed_ += (renamed_.empty() ? "" : ", ") + file;
            note_.say(said_ + renamed_ + " may have been changed, each whole: as it was or as the change made it\n");
        }
        return plain_file_steps().before(step, path);
    }

private:
    std::string said_;
    std::string renamed_;
    InterruptNote note_;
};

class ProcessSurroundings : public VerbSurroundings {
public:
    explicit ProcessSurroundings(const CommandLine& line)
        : steps_(line.verb ? line.verb->word : "czlib"),
          midi_port_(line.midi_port),
          pacing_{line.pace, line.message_pause},
          answer_wait_{.limit = line.timeout.value_or(default_verb_timeout)} {
        chosen_instrument = line.instrument;
        clear_names = line.clear_names;
        yes = line.yes;
        handshake = line.handshake;
    }

    std::ostream& out() override { return std::cout; }
    std::ostream& err() override { return std::cerr; }
    bool input_is_terminal() override { return ::isatty(STDIN_FILENO) == 1; }
    // A keyboard of its own, let go at once: the terminal is as it was for what connects next.
    Key terminal_answer() override { return StdinKeyboard().read_key(); }
    // --timeout also bounds the wait for another czlib's change.
    std::chrono::milliseconds lock_wait() override { return answer_wait_.limit.value_or(default_verb_timeout); }

    Machine connect() override {
        open_port();
        keyboard_ = std::make_unique<StdinKeyboard>();
        // A verb draws no screen: what it prints stays where nobody sees it.
        console_ = std::make_unique<Console>(unseen_screen_, *keyboard_);
        return machine_on(*console_, *port_, answer_wait_);
    }

    Machine connect_full_screen(PortUse use) override {
        if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO))
            throw Error("standard input and output must be a terminal");
        open_port(use);
        screen_ = std::make_unique<TerminalConsole>(TerminalConsole::view_rows);
        return machine_on(*screen_, *port_, answer_wait_);
    }

    void leave_full_screen() override { screen_.reset(); }
    FileSteps& file_steps() override { return steps_; }
    bool has_midi_port() const override { return port_ && !is_no_midi_port(*port_); }
    std::unique_ptr<SoundOutput> open_sound(const std::string& device, int rate) override { return open_alsa_pcm(device, rate); }
    std::unique_ptr<KeySource> stop_keys() override { return std::make_unique<StdinKeyboard>(); }

private:
    void open_port(PortUse use = PortUse::needed) {
        port_ = midi_port_ ? open_midi_port(*midi_port_, pacing_) : open_default_midi_port(pacing_);
        if (is_no_midi_port(*port_)) {
            if (use == PortUse::if_found) return;
            throw PortError("no raw MIDI port found (--list-midi lists them); give --midi=PORT, or --midi=sim "
                            "for the simulated CZ-1");
        }
        reset_interface(*port_);
    }

    NotedSteps steps_;
    std::optional<std::string> midi_port_;
    Pacing pacing_;
    AnswerWait answer_wait_;
    std::unique_ptr<MpuPort> port_;
    Screen unseen_screen_;
    std::unique_ptr<StdinKeyboard> keyboard_;  // let go before the port
    std::unique_ptr<Console> console_;
    std::unique_ptr<TerminalConsole> screen_;  // likewise
};

}  // namespace

std::unique_ptr<VerbSurroundings> process_surroundings(const CommandLine& line) {
    return std::make_unique<ProcessSurroundings>(line);
}

}  // namespace czlib
