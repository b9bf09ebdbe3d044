#include "shell/menu.h"

#include <cctype>

#include "commands/analyze_command.h"
#include "commands/change_lock.h"
#include "commands/channel_command.h"
#include "commands/instrument_choice.h"
#include "commands/library_commands.h"
#include "commands/names_command.h"
#include "commands/patch_commands.h"
#include "commands/transfer_report.h"
#include "core/console.h"
#include "core/errors.h"
#include "core/mpu_port.h"
#include "link/transfer.h"
#include "shell/ports.h"
#include "store/channel_file.h"
#include "store/names_file.h"
#include "store/patch_bank.h"
#include "ui/console_routines.h"

namespace czlib {

namespace {

constexpr const char* menu_lines[] = {
    "1. Get a Patch from the CZ-1.\n",
    "2. Send a Patch to the CZ-1.\n",
    "3. Analyze a Patch.\n",
    "4. Delete a Patch from Disk.\n",
    "5. Send a Patch Library to the CZ-1.\n",
    "6. Edit a Patch Library.\n",
    "7. Set a Patch Library to a Disk Bank.\n",
    "8. Update CZ Patch Names.\n",
    "9. Change CZ-1 MIDI Channel.\n",
    "Q. Quit.\n",
};

std::string port_line(const MpuPort& port) {
    return "MIDI port: " + port.name() + " (" + port.description() + ")";
}

// Runs `step`, showing any failure it raises in the prompt area; without a
// MIDI port, an exchange that could not start says what to do about it.
// After a transfer cut short, the keys typed ahead were meant for it: they
// are dropped, so that they do not answer the notice or the menu.
template <typename Step>
void reporting_failures(Console& console, Step step, bool no_port = false) {
    try {
        step();
    } catch (const TransferCut& cut) {
        drop_typed_ahead(console);
        show_notice(console, no_port ? no_midi_port_advice() : transfer_cut_text(cut));
    } catch (const Error& failure) {
        show_notice(console, failure.what());
    }
}

// The choices that talk to the instrument; choice 3 does only when asked to.
bool talks_to_the_instrument(char choice) { return choice == '1' || choice == '2' || choice == '5' || choice == '8'; }

// The port line in at most two rows of the banner, so that the menu keeps its place.
std::vector<std::string> port_rows(const std::string& port_line) {
    std::vector<std::string> rows = wrap_text(port_line, ScreenBuffer::columns);
    if (rows.size() > 2) {
        rows.resize(2);
        rows[1] = rows[1].substr(0, ScreenBuffer::columns - 3) + "...";
    }
    return rows;
}

}  // namespace

void show_menu(Console& console, const std::string& port_line, cz::Model instrument) {
    const cz::ModelInfo& model = cz::model_info(instrument);
    console.clear_screen();
    console.print(for_the_model("czlib " CZLIB_VERSION " - tone librarian for the Casio CZ-1\n", model));
    console.print("by the czlib developers\n");
    console.print("Free software: share it, change it, keep your tones.\n");
    for (const std::string& row : port_rows(port_line)) {
        const int at = console.cursor().row;
        console.print(row);
        console.move_to(1, at + 1);
    }
    console.print("Menu:\n\n");
    for (const char* line : menu_lines) console.print(for_the_model(line, model));
}

std::string dispatch_choice(Machine& machine, char choice, Channel& channel, NameTable& names) {
    Console& console = machine.console;
    const bool no_port = is_no_midi_port(machine.port);
    if (no_port && talks_to_the_instrument(choice)) {
        show_notice(console, no_midi_port_advice());
        return {};
    }
    std::string report;
    reporting_failures(console, [&] {
        switch (choice) {
        case '1': report = get_patch_command(machine, channel.index(), names); break;
        case '2': report = send_patch_command(machine, channel.index(), names); break;
        case '3': analyze_command(machine, channel.index(), names); break;
        case '4': report = delete_patch(console); break;
        case '5': send_library_command(machine, channel.index(), names); break;
        case '6': report = edit_library_command(console); break;
        case '7': report = set_library_command(console); break;
        case '8': report = update_names_command(machine, channel.index(), names); break;
        case '9': report = for_the_model(change_channel(console, channel), machine.model()); break;
        default: break;
        }
    }, no_port);
    return report;
}

namespace {

// Bytes after the last whole record are no record (a change cut short by a
// czlib before this one could leave them): said once, with the way back.
void report_part_record(Console& console) {
    std::uint64_t part = 0;
    try {
        part = patch_file_length() % tone_size;
    } catch (const FileError&) {
        return;  // an unreadable bank is reported by the choice that reads it
    }
    if (part == 0) return;
    show_notice(console, std::string(patch_file) + " ends in " + std::to_string(part) +
                             " bytes that are no whole record (a change cut short?): they are kept but never shown as a record. " +
                             patch_backup_file + " holds the bank as it was before its last change; to go back to it, copy it over " +
                             patch_file + ".");
}

}  // namespace

void run_menu(Machine& given, const StartupRequest& request) {
    // The channel the instrument answers on, when not czlib's, is said once a run.
    AnswerChannelNote answer_channel;
    Machine machine = given;
    if (!machine.answer_channel) machine.answer_channel = &answer_channel;
    auto say_answer_channel = [&] {
        if (std::optional<std::string> said = unsaid_answer_channel(*machine.answer_channel, machine.model())) {
            said->front() = static_cast<char>(std::toupper(static_cast<unsigned char>(said->front())));
            show_notice(machine.console, *said + ".");
        }
    };
    Console& console = machine.console;
    console.clear_screen();
    console.print(for_the_model("czlib " CZLIB_VERSION " - tone librarian for the Casio CZ-1, by the czlib developers\n",
                                machine.model()));
    console.print("Please Wait...Initializing\n");

    Channel channel;
    NameTable names{};
    if (request.channel) {
        channel = *request.channel;
        reporting_failures(console, [&] { write_channel(lock_for_change(console, channel_file), channel); });
    } else {
        try {
            channel = stored_channel_or_default();
        } catch (const FileError& failure) {
            show_notice(console, std::string(failure.what()) + " (" + used_for_now(channel) + ")");
        }
    }
    // A scan starts from the names file, so that one cut short loses no name;
    // without a port there is no scan, and the stored names serve.
    const bool scan = request.scan_names && !is_no_midi_port(machine.port);
    reporting_failures(console, [&] {
        load_names(names);
        if (scan) scan_and_save_names(machine, channel.index(), names);
    });
    say_answer_channel();
    if (request.scan_names && !scan) show_notice(console, no_midi_port_advice());
    report_part_record(console);

    std::string banner_port = port_line(machine.port);
    std::string report;  // of the last choice's change, in the prompt band until the next choice
    for (;;) {
        show_menu(console, banner_port, machine.instrument);
        console.move_to(60, 1);
        console.printf("CZ Midi Channel = %d\n", channel.number());
        if (!report.empty()) show_message(console, report);
        console.move_to(1, 18);
        console.print("Choice: ");
        char choice = get_choice(console, '1', '9');
        if (!report.empty()) {
            const Position at = console.cursor();
            clear_prompt(console);
            console.move_to(at.column, at.row);
        }
        console.print("\n");
        if (choice == 'Q') break;
        report = dispatch_choice(machine, choice, channel, names);
        say_answer_channel();
    }
    console.clear_screen();
}

}  // namespace czlib
