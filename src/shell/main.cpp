#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "commands/verbs/verb_text.h"
#include "shell/program.h"

int main(int argc, char** argv) {
    // Reports are broken between words for a person at a terminal; into a
    // file or a pipe each row is one whole line, for a program.
    czlib::verbs::set_terminal(std::cout, ::isatty(STDOUT_FILENO) == 1);
    czlib::verbs::set_terminal(std::cerr, ::isatty(STDERR_FILENO) == 1);
    return czlib::run_program(std::vector<std::string>(argv + 1, argv + argc));
}
