// Names from outside shown without a byte that acts on the terminal.

#include "core/shown_name.h"

#include <gtest/gtest.h>

namespace czlib {
namespace {

TEST(ShownName, ShowsEveryByteATerminalWouldActOnAsLsDashBDoes) {
    struct Case {
        std::string name;
        std::string shown;
    };
    const Case cases[] = {
        {"brass 1.syx", "brass 1.syx"},
        {"~/Downloads/old-(1981)_#2.mid", "~/Downloads/old-(1981)_#2.mid"},
        {"a\033[2Jb.syx", "a\\033[2Jb.syx"},
        {"line\nbreak\r\t\a\b\v\f", "line\\nbreak\\r\\t\\a\\b\\v\\f"},
        {std::string("nul\0here", 8), "nul\\000here"},
        {"back\\slash", "back\\\\slash"},
        {"del\x7F", "del\\177"},
        {"Br\xC3\xA4ss \xE2\x86\x90.syx", "Br\xC3\xA4ss \xE2\x86\x90.syx"},      // UTF-8 characters stay
        {"csi\xC2\x9B" "2J", "csi\\302\\2332J"},                                   // a C1 control in UTF-8
        {"8-bit csi\x9B" "2J", "8-bit csi\\2332J"},                                // and as one byte
        {"cut \xE2\x86", "cut \\342\\206"},                                        // a character cut short
        {"overlong \xC0\xAF \xED\xA0\x80", "overlong \\300\\257 \\355\\240\\200"},  // and other ill-formed bytes
        {"\xFF\xFE", "\\377\\376"},
    };
    for (const Case& c : cases) EXPECT_EQ(shown_name(c.name), c.shown) << c.shown;
}

}  // namespace
}  // namespace czlib
