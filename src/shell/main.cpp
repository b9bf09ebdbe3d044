#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "commands/verbs/verb_text.h"
#include "platform/terminal/standard_stream.h"
#include "shell/program.h"

int main(int argc, char** argv) {
    // Standard output in blocks, standard error at once, each keeping why a
    // write failed; run_program says so and flushes both before it returns.
    czlib::StandardStream out(STDOUT_FILENO, 64 * 1024), err(STDERR_FILENO, 0);
    std::streambuf* const cout_buffer = std::cout.rdbuf(&out);
    std::streambuf* const cerr_buffer = std::cerr.rdbuf(&err);
    // Reports are broken between words for a person at a terminal; into a
    // file or a pipe each row is one whole line, for a program.
    czlib::verbs::set_terminal(std::cout, ::isatty(STDOUT_FILENO) == 1);
    czlib::verbs::set_terminal(std::cerr, ::isatty(STDERR_FILENO) == 1);
    const int status = czlib::run_program(std::vector<std::string>(argv + 1, argv + argc));
    std::cout.rdbuf(cout_buffer);
    std::cerr.rdbuf(cerr_buffer);
    return status;
}
