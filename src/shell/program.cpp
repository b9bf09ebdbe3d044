#include "shell/program.h"

#include <unistd.h>

#include <iostream>
#include <memory>

#include "commands/verbs.h"
#include "link/mpu.h"
#include "core/errors.h"
#include "platform/midi_ports.h"
#include "platform/terminal_console.h"
#include "shell/command_line.h"
#include "shell/menu.h"

namespace czlib {

namespace {

int usage_failure(const std::string& message) {
    std::cerr << "czlib: " << message << "\n" << usage_text();
    return 2;
}

int list_ports() {
    std::vector<MidiPortInfo> ports = list_midi_ports();
    if (ports.empty()) std::cout << "No raw MIDI port found.\n";
    for (const MidiPortInfo& port : ports) std::cout << port.name << "\t" << port.description << "\n";
    return 0;
}

}  // namespace

int run_program(const std::vector<std::string>& args) {
    auto parsed = parse_command_line(args);
    if (auto* failure = std::get_if<UsageError>(&parsed)) return usage_failure(failure->message);
    const CommandLine& line = std::get<CommandLine>(parsed);
    if (line.help) {
        std::cout << usage_text();
        return 0;
    }
    if (line.version) {
        std::cout << "czlib " CZLIB_VERSION "\n";
        return 0;
    }
    try {
        if (line.list_midi) return list_ports();
        if (!line.arguments.empty() && is_verb(line.arguments[0]))
            return run_verb(line.arguments, *process_surroundings(line.midi_port));

        auto startup = interpret_startup_arguments(line.arguments);
        if (auto* failure = std::get_if<UsageError>(&startup)) return usage_failure(failure->message);

        if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
            std::cerr << "czlib: standard input and output must be a terminal\n";
            return 2;
        }
        std::unique_ptr<MpuPort> port = line.midi_port ? open_midi_port(*line.midi_port) : open_default_midi_port();
        mpu_reset(*port);

        TerminalConsole console;
        Machine machine{console, *port};
        run_menu(machine, std::get<StartupRequest>(startup));
        return 0;
    } catch (const Interrupted& signal) {
        return 128 + signal.signal_number;
    } catch (const InputEnded& ended) {
        std::cerr << "czlib: the keyboard input has ended (" << ended.what() << ")\n";
        return 1;
    } catch (const std::exception& failure) {
        std::cerr << "czlib: " << failure.what() << "\n";
        return 1;
    }
}

}  // namespace czlib
