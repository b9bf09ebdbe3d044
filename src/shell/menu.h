#pragma once
// The start-up text, the main menu and its loop.

#include <cstdint>
#include <string>

#include "core/tone.h"
#include "core/machine.h"
#include "shell/command_line.h"

namespace czlib {

class Console;

// Clears the screen and prints the banner and the menu. `port_line` says
// which MIDI port is in use; the banner and the menu lines name the
// instrument's model.
void show_menu(Console& console, const std::string& port_line, cz::Model instrument = cz::Model::cz1);

// Runs one menu choice; failures the command raises are shown in the prompt
// area. Returns the report of what the choice changed, or nothing.
std::string dispatch_choice(Machine& machine, char choice, Channel& channel, NameTable& names);

// Start-up after the interface has been reset: the start-up text, the
// channel, the names, then the menu until Q. Returns when the user quits;
// ProgramEnd passes through.
void run_menu(Machine& machine, const StartupRequest& request);

}  // namespace czlib
