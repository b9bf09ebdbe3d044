#include <string>
#include <vector>

#include "shell/program.h"

int main(int argc, char** argv) { return czlib::run_program(std::vector<std::string>(argv + 1, argv + argc)); }
