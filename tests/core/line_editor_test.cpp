/*
 * Feeds keys to a LineEditor and checks the two things it must keep in step: the text it holds and
 * the echo on its Screen. The editor starts wherever the cursor stands when it is built, so each
 * test moves the cursor first. Columns count from 1 and a row has 80 of them. A table of cases
 * covers single behaviours, and two separate tests look at the state between keys for the wrap and
 * the full-line notice.
 */
#include "core/line_editor.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace czlib {
namespace {

constexpr int enter = Key::enter, backspace = Key::backspace;

struct LineCase {
    const char* what;
    std::size_t max_characters;
    Position start;
    std::vector<int> keys;  // the last one ends the line
    std::string line;
    std::string start_row;  // the starting row as the keys leave it
    Position cursor;        // after the line has ended
    bool cancelled = false;
};

class LineEditing : public ::testing::TestWithParam<LineCase> {};

// Key by key the line grows, shrinks and ends, and the screen shows what it holds.
TEST_P(LineEditing, TheLineAndItsEcho) {
    const LineCase& c = GetParam();
    Screen screen;
    screen.move_to(c.start.column, c.start.row);
    LineEditor editor(screen, c.max_characters);
    // take must return true for the last key and false for every earlier one, so a line that ends
    // too soon fails at the key that ended it.
    for (std::size_t i = 0; i < c.keys.size(); ++i)
        EXPECT_EQ(editor.take(Key{c.keys[i]}), i + 1 == c.keys.size()) << "key " << i;
    EXPECT_EQ(editor.line(), c.line);
    EXPECT_EQ(screen.cells().row_text(c.start.row), c.start_row);
    EXPECT_EQ(screen.cursor(), c.cursor);
    EXPECT_EQ(editor.cancelled(), c.cancelled);
}

// Ending a line puts the cursor in column 1 of the next row, hence {1, 4} from row 3. In the wrap
// case a and b fill columns 79 and 80 and c lands on row 4; Ctrl-U must go back to column 79 of
// row 3, so d follows 78 blanks.
INSTANTIATE_TEST_SUITE_P(
    Keys, LineEditing,
    ::testing::Values(
        LineCase{"typed and ended", 10, {1, 3}, {'a', 'b', 'c', enter}, "abc", "abc", {1, 4}},
        LineCase{"a carriage return ends it too", 10, {5, 3}, {'x', '\r'}, "x", "    x", {1, 4}},
        LineCase{"backspace takes the last back", 10, {1, 3}, {'a', 'b', backspace, 'c', enter}, "ac", "ac", {1, 4}},
        LineCase{"delete is a backspace", 10, {1, 3}, {'a', 'b', 127, enter}, "a", "a", {1, 4}},
        LineCase{"backspace on nothing does nothing", 10, {3, 3}, {backspace, 'a', enter}, "a", "  a", {1, 4}},
        LineCase{"keys past the limit are refused", 3, {1, 3}, {'a', 'b', 'c', 'd', enter}, "abc", "abc", {1, 4}},
        LineCase{"keys without a printable character are refused", 10, {1, 3},
                 {'a', 0x07, Key::up, '\t', 'b', enter}, "ab", "ab", {1, 4}},
        LineCase{"bytes above ASCII are characters", 10, {1, 3}, {0xE9, enter}, "\xE9", "\xE9", {1, 4}},
        LineCase{"Ctrl-U takes the whole line back", 10, {1, 3}, {'a', 'b', 21, 'c', enter}, "c", "c", {1, 4}},
        LineCase{"Ctrl-U across the wrap", 10, {79, 3}, {'a', 'b', 'c', 21, 'd', enter}, "d", std::string(78, ' ') + "d", {1, 4}},
        LineCase{"Esc ends the line cancelled, taken back", 10, {1, 3}, {'a', 'b', 27}, "", "", {1, 4}, true}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores here and needs distinct names,
        // so two cases must not differ in punctuation alone.
        std::string name = info.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

// A line that wraps past column 80 steps back across the wrap.
TEST(LineEditor, BackspaceStepsBackAcrossTheWrap) {
    Screen screen;
    screen.move_to(79, 10);
    LineEditor editor(screen, 10);
    // a lands in column 79, b in column 80 and c in column 1 of row 11.
    for (int key : {'a', 'b', 'c'}) editor.take(Key{key});
    EXPECT_EQ(screen.cells().row_text(11), "c");
    editor.take(Key{backspace});
    EXPECT_EQ(screen.cursor(), (Position{1, 11}));
    // With row 11 already empty, this one removes b, so the cursor must climb to column 80 of row
    // 10.
    editor.take(Key{backspace});
    EXPECT_EQ(screen.cursor(), (Position{80, 10}));
    EXPECT_EQ(screen.cells().row_text(10), std::string(78, ' ') + "a");
    EXPECT_EQ(screen.cells().row_text(11), "");
    EXPECT_EQ(editor.line(), "a");
}

// A key refused because the line is full shows the notice where the caller asked, and the cursor stays.
TEST(LineEditor, AFullLineShowsItsNoticeOnceAKeyIsRefused) {
    Screen screen;
    screen.move_to(1, 3);
    LineEditor editor(screen, 3, LineFull{"At most 3", {1, 5}});
    // These three reach the limit exactly, which alone must not bring up the notice.
    for (int code : {'a', 'b', 'c'}) editor.take(Key{code});
    EXPECT_EQ(screen.cells().row_text(5), "");
    editor.take(Key{'d'});
    EXPECT_EQ(screen.cells().row_text(5), "At most 3");
    EXPECT_EQ(screen.cells().row_text(3), "abc");
    // Drawing the notice on row 5 must leave the cursor behind the third character, where a
    // backspace would work from.
    EXPECT_EQ(screen.cursor(), (Position{4, 3}));
}

}  // namespace
}  // namespace czlib
