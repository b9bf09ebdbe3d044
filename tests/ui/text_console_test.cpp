/*
 * Checks that printed text reads back as plain lines and that reading a key needs no typist.
 */
#include "ui/text_console.h"

#include <gtest/gtest.h>

#include "ui/console_routines.h"

namespace czlib {
namespace {

TEST(TextConsole, TheScreenAsPlainLinesAndAKeyThatNeverKeepsItWaiting) {
    TextConsole console;
    console.print("Tone Name: ");
    // Bytes 07 and E9 read back as dots; trailing blanks are dropped.
    console.print_glyphs(std::string_view("A\x07\xE9Z  ", 6));
    // Column first, both counted from 1, so four blanks precede the text.
    console.move_to(5, 3);
    console.print("third row   ");
    EXPECT_EQ(console.lines(), (std::vector<std::string>{"Tone Name: A..Z", "", "    third row"}));

    show_notice(console, "a notice waits for a key");  // returns at once
    EXPECT_EQ(console.read_key().code, Key::enter);
    EXPECT_TRUE(console.key_waiting());
}

}  // namespace
}  // namespace czlib
