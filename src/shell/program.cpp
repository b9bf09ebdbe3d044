#include "shell/program.h"

#include <unistd.h>

#include <csignal>
#include <iostream>
#include <memory>
#include <optional>

#include "commands/change_lock.h"
#include "commands/instrument_choice.h"
#include "commands/transfer_report.h"
#include "commands/verbs/verb_text.h"
#include "commands/verbs/verbs.h"
#include "core/errors.h"
#include "core/exit_status.h"
#include "platform/terminal/terminal_console.h"
#include "shell/command_line.h"
#include "shell/menu.h"
#include "shell/ports.h"
#include "shell/verb_surroundings.h"

namespace czlib {

namespace {

constexpr std::chrono::seconds silence_hint_after{3};

int usage_failure(const std::string& message) {
    std::cerr << verbs::wrapped("czlib: " + message) << usage_hint();
    return exit_status::usage_error;
}

int list_ports() {
    std::vector<MidiPortInfo> ports = list_midi_ports();
    if (ports.empty()) std::cout << "No raw MIDI port found.\n";
    for (const MidiPortInfo& port : ports) std::cout << port.name << "\t" << port.description << "\n";
    return exit_status::done;
}

int run_menu_program(const CommandLine& line) {
    StartupRequest startup = interpret_startup_arguments(line.arguments);
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
        std::cerr << "czlib: standard input and output must be a terminal\n";
        return exit_status::usage_error;
    }
    Pacing pacing{line.pace, line.message_pause};
    std::unique_ptr<MpuPort> port = line.midi_port ? open_midi_port(*line.midi_port, pacing) : open_default_midi_port(pacing);
    reset_interface(*port);

    // The screen is taken over once the collection's model is known (a
    // CZMODEL.DAT that names none is said on stderr), or earlier to ask.
    std::optional<TerminalConsole> terminal;
    const auto screen = [&]() -> Console& {
        if (!terminal) terminal.emplace();
        return *terminal;
    };
    const std::optional<cz::Model> model = collection_instrument(
        line.instrument, [&](const NamesQuestion& question) { return line.clear_names || ask_on_console(screen(), question); },
        [&](const std::string& file) { return lock_for_change(screen(), file); });
    Console& console = screen();
    // After a few seconds of silence the prompt area says what to check; a
    // key, or --timeout when given, ends the wait.
    PromptAreaSilenceHint hint(console, port->name());
    Machine machine{console, *port, AnswerWait{.limit = line.timeout, .hint_after = silence_hint_after}, nullptr, &hint};
    machine.instrument = model.value_or(cz::Model::cz1);
    machine.handshake = line.handshake;
    RiskyFormQuestion risky_form(
        [&](const std::string& warning, KeySource&) { return line.yes || ask_risky_form_on_console(console, warning); });
    machine.risky_form_gate = &risky_form;
    run_menu(machine, startup);
    return exit_status::done;
}

// What the command line asks for, done; `checked` is set once a verb has run,
// which checks its own streams.
int run_line(const std::vector<std::string>& args, bool& checked) {
    try {
        CommandLine line = parse_command_line(args);
        if (line.help) {
            std::cout << usage_text();
            return exit_status::done;
        }
        if (line.version) {
            std::cout << "czlib " CZLIB_VERSION "\n";
            return exit_status::done;
        }
        if (line.list_midi) return list_ports();
        if (line.verb) {
            checked = true;
            return run_verb(*line.verb, *process_surroundings(line));
        }
        if (std::optional<std::string> help = help_request(line.arguments)) {
            std::cout << *help;
            return exit_status::done;
        }
        return run_menu_program(line);
    } catch (const UsageError& usage) {
        return usage_failure(usage.what());
    } catch (const Interrupted& signal) {
        return exit_status::after_signal(signal.signal_number);
    } catch (const InputEnded& ended) {
        std::cerr << "czlib: the keyboard input has ended (" << ended.what() << ")\n";
        return exit_status::failed;
    } catch (const TransferCut& cut) {
        std::cerr << verbs::wrapped("czlib: " + transfer_cut_text(cut));
        return exit_status::failed;
    } catch (const std::exception& failure) {
        // Broken between words; a text already broken for a narrower window keeps its lines.
        std::cerr << verbs::wrapped(std::string("czlib: ") + failure.what());
        return exit_status::failed;
    } catch (...) {
        // Caught all the same, so that the stack unwinds and the terminal is restored.
        std::cerr << "czlib: an unexpected failure ended the run\n";
        return exit_status::failed;
    }
}

}  // namespace

int run_program(const std::vector<std::string>& args) {
    // A write past a file-size limit (ulimit -f) then fails like any other,
    // naming the file with the old content in place, instead of ending czlib.
    std::signal(SIGXFSZ, SIG_IGN);
    // A reader that closes the pipe (czlib list | head -1) ends czlib as it
    // ends other tools: quietly, by SIGPIPE, with the shell's status 141. Set
    // here since czlib may have been started with it ignored.
    std::signal(SIGPIPE, SIG_DFL);
    bool checked = false;
    const int status = run_line(args, checked);
    return checked ? status : streams_reached(std::cout, std::cerr, "czlib: ", status, exit_status::failed);
}

}  // namespace czlib
