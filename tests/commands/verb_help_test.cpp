// The verbs' part of --help fits a terminal of 80 columns.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "commands/verbs/verbs.h"

namespace czlib {
namespace {

TEST(VerbHelp, EveryLineFitsEightyColumns) {
    std::istringstream text(verb_usage_text());
    for (std::string line; std::getline(text, line);) EXPECT_LE(line.size(), 80u) << line;
}

}  // namespace
}  // namespace czlib
