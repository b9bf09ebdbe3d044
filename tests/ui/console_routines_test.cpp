/*
 * Drives the console's prompt routines with keys scripted ahead, then checks the answer returned,
 * the text and cursor left on the screen, and how many keys remain. The remaining keys show which
 * key or line was taken as the answer. A routine that refuses all it is given runs out of keys and
 * throws InputEnded instead of waiting for ever; several tests use that to see the screen as it
 * stands while a prompt is still open. Rows and columns count from 1, on a screen of 25 rows by 80
 * columns.
 */
#include "ui/console_routines.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "support/screen_console.h"

namespace czlib {
namespace {

// One prompt with its range `lo` to `hi`, the lines typed at it and the number it should return.
struct NumberCase {
    std::int16_t lo, hi;
    std::vector<std::string> lines;  // typed in turn; all but the last are refused
    std::int16_t expected;
};

class ReadNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ReadNumberTest, AcceptsOnlyTheLastLine) {
    const NumberCase& c = GetParam();
    ScreenConsole console;
    // All lines are queued before the call, so one accepted too early leaves the later ones behind
    // as keys.
    for (const auto& line : c.lines) console.type_line(line);
    EXPECT_EQ(read_number(console, c.lo, c.hi), c.expected);
    EXPECT_EQ(console.keys_left(), 0u) << "a line before the last was accepted";
}

// Text that holds no number converts to 0, so a 0 counts only when the line itself starts with the
// digit: \" 0\" is refused while \"0abc\" and \"00\" pass. Other numbers may follow spaces and a
// sign. The range is checked after wrapping: 65541 - 65536 and -65531 + 65536 are both 5.
INSTANTIATE_TEST_SUITE_P(
    Lines, ReadNumberTest,
    ::testing::Values(NumberCase{0, 64, {"", "abc", " 0", "65", "0abc"}, 0},
                      NumberCase{0, 64, {"12 apples"}, 12},
                      NumberCase{1, 16, {"0", "-3", "16"}, 16},
                      NumberCase{0, 64, {"  +7"}, 7},
                      NumberCase{-5, 5, {"-5"}, -5},
                      NumberCase{0, 64, {"00"}, 0},
                      NumberCase{0, 10, {"65541"}, 5},  // wraps modulo 65536
                      NumberCase{0, 10, {"-65531"}, 5}));

// Esc answers as 0 does where 0 goes back, the line typed taken back;
// where 0 is no answer, Esc asks again.
TEST(ReadNumber, EscGoesBackAsZeroDoes) {
    struct Case {
        std::int16_t lo, hi;
        std::string keys;
        std::int16_t expected;
    };
    // The literal is split after \\x1b because a hex escape takes in every hex digit that follows,
    // the 5 included.
    for (const Case& c : {Case{0, 64, "12\x1b", 0}, Case{0, 64, "\x1b", 0}, Case{1, 16, "\x1b" "5\n", 5}}) {
        ScreenConsole console;
        console.type(c.keys);
        EXPECT_EQ(read_number(console, c.lo, c.hi), c.expected) << c.keys;
        EXPECT_EQ(console.keys_left(), 0u) << c.keys;
        EXPECT_EQ(console.row(1), c.expected == 5 ? "5" : "") << c.keys;
    }
}

// A refused answer is not passed over in silence: the row below the prompt
// says the range (and what was typed) until an answer is taken.
TEST(ReadNumber, ARefusedAnswerSaysTheRangeOnceAndAsksAgain) {
    struct Case {
        std::int16_t lo, hi;
        std::vector<std::string> refused;
        std::string note;
    };
    // After two refusals the note speaks of the later one, and a long line is quoted by its first
    // 20 characters and three dots.
    const Case cases[] = {
        {0, 64, {"70"}, "Type a number from 0 to 64 ('70' is not one)."},
        {1, 16, {"17"}, "Type a number from 1 to 16 ('17' is not one)."},
        {0, 64, {"abc"}, "Type a number from 0 to 64 ('abc' is not one)."},
        {0, 64, {"70", "-1"}, "Type a number from 0 to 64 ('-1' is not one)."},
        {0, 64, {std::string(40, 'w')}, "Type a number from 0 to 64 ('" + std::string(20, 'w') + "...' is not one)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused.back());
        ScreenConsole console;
        console.move_to(1, 24);
        console.print("Prompt : ");
        for (const std::string& line : c.refused) console.type_line(line);
        // With only refused lines scripted the keys run out, and the exception leaves the screen
        // as it was while the prompt asked again.
        EXPECT_THROW(read_number(console, c.lo, c.hi), InputEnded);
        EXPECT_EQ(console.row(24), "Prompt :") << "asked again, the refused answer blanked";
        EXPECT_EQ(console.row(25), c.note);
    }
}

TEST(ReadNumber, TheNoteGoesOnceTheAnswerIsTaken) {
    ScreenConsole console;
    console.move_to(1, 20);
    console.print("Prompt : ");
    // 99 is above the limit and brings up the note on row 21; the 5 must then clear it.
    console.type_line("99");
    console.type_line("5");
    EXPECT_EQ(read_number(console, 0, 10), 5);
    EXPECT_EQ(console.row(21), "");
}

TEST(LineToNumber, WrapsToSixteenBits) {
    // 32768 - 65536 is -32768, and 99999 - 2 * 65536 is -31073.
    EXPECT_EQ(line_to_number("32768"), -32768);
    EXPECT_EQ(line_to_number("99999"), -31073);
    EXPECT_EQ(line_to_number("\t 42x"), 42);
    EXPECT_EQ(line_to_number("-"), 0);
}

TEST(ReadNumber, BlanksToTheEndOfTheRowAndEchoesAtTheSamePlace) {
    ScreenConsole console;
    console.move_to(70, 24);
    // Columns 70 to 80 hold eleven of the twelve characters, so one lands on row 25. It has to
    // outlast the refusal of 99, whose note belongs on that same row.
    console.print("xxxxxxxxxxxx");  // wraps onto row 25
    console.move_to(70, 24);
    console.type_line("99");
    console.type_line("5");
    EXPECT_EQ(read_number(console, 0, 10), 5);
    EXPECT_EQ(console.row(24), std::string(69, ' ') + "5");
    EXPECT_EQ(console.row(25), "x") << "only columns 70-80 of the prompt row are blanked";
}

TEST(ReadNumber, BackspaceEditsTheLine) {
    ScreenConsole console;
    console.type("19");
    console.press(Key::backspace);
    console.type_line("2");
    EXPECT_EQ(read_number(console, 0, 64), 12);
    EXPECT_EQ(console.row(1), "12");
}

TEST(ReadNumber, RefusesKeysPastSeventyNineCharacters) {
    ScreenConsole console;
    // The zeros fill the line to its limit. If the 7 got in as the 80th character, the answer
    // would be 7 and not 0.
    console.type(std::string(79, '0') + "7");
    console.press(Key::enter);
    EXPECT_EQ(read_number(console, 0, 64), 0) << "the 80th key must not reach the line";
    EXPECT_EQ(console.row(1), std::string(79, '0'));
}

TEST(ReadNumber, EndOfInputEndsTheProgramInsteadOfSpinning) {
    ScreenConsole console;
    console.type_line("abc");
    EXPECT_THROW(read_number(console, 0, 64), InputEnded);
}

TEST(GetChoice, AcceptsRangeAndQInEitherCase) {
    struct Case {
        std::string keys;
        char expected;
        std::size_t left;
    };
    // In \"0A5\" two keys are refused before the 5. In \"9x\" the x stays queued, since a choice
    // takes one key and does not wait for Enter. \\xe9 stands for a key code above 127, which must
    // be refused like any other.
    for (const Case& c : {Case{"q", 'Q', 0}, Case{"Q", 'Q', 0}, Case{"0A5", '5', 0}, Case{"9x", '9', 1},
                          Case{"\xe9" "1", '1', 0}}) {
        ScreenConsole console;
        console.type(c.keys);
        EXPECT_EQ(get_choice(console, '1', '9'), c.expected) << c.keys;
        EXPECT_EQ(console.keys_left(), c.left) << c.keys;
    }
}

// Esc is Q only where Q goes back: at the menu's own Choice: it would quit
// the program, so there it is a refused key.
TEST(GetChoice, EscAnswersQOnlyWhereQGoesBack) {
    struct Case {
        const char* what;
        EscapeAtChoice escape;
        char expected;
    };
    for (const Case& c : {Case{"the menu's Choice:", EscapeAtChoice::refused, '2'},
                          Case{"a prompt whose Q goes back", EscapeAtChoice::goes_back, 'Q'}}) {
        ScreenConsole console;
        // An octal escape ends after three digits, so this is Esc followed by the key 2. If Esc is
        // refused, the 2 becomes the answer.
        console.type("\0332");
        EXPECT_EQ(get_choice(console, '1', '9', c.escape), c.expected) << c.what;
    }
    ScreenConsole console;
    console.type("\0332");
    EXPECT_EQ(get_choice(console, '1', '9'), '2') << "refused unless asked";
}

TEST(GetChoice, LettersRangeTurnsLowerCaseUp) {
    ScreenConsole console;
    // Lower case is raised before the range check: B and X fall outside C to D, and the d is
    // returned as D.
    console.type("bxd");
    EXPECT_EQ(get_choice(console, 'C', 'D'), 'D');
}

TEST(GetChoice, ARefusedKeyStaysVisibleUntilTheNextReplacesIt) {
    ScreenConsole console;
    console.move_to(9, 18);
    console.type("a");
    // The refused key is the only one, so the exception comes while it is still on display, in
    // upper case and with the cursor back on its cell. The next key is then written over it.
    EXPECT_THROW(get_choice(console, '1', '9'), InputEnded);
    EXPECT_EQ(console.row(18), std::string(8, ' ') + "A");
    EXPECT_EQ(console.cursor(), (Position{9, 18}));
    console.type("3");
    EXPECT_EQ(get_choice(console, '1', '9'), '3');
    EXPECT_EQ(console.row(18), std::string(8, ' ') + "3");
}

TEST(GetChoice, AKeyWithoutCharacterCodeIsOneRefusedKey) {
    ScreenConsole console;
    console.press(Key::special + 72);  // cursor up: never split into 0 and a scan code
    console.type("2");
    EXPECT_EQ(get_choice(console, '1', '9'), '2');
    EXPECT_EQ(console.keys_left(), 0u);
}

TEST(GridLabel, PlacesCellsInThreeColumns) {
    struct Case {
        int i, base;
        Position at;
        std::string label;
    };
    // A column holds 22 cells on rows 2 to 23, and columns start 26 apart at 1, 27 and 53. Cell 63
    // is the 20th of the third column, so it sits on row 21, and its number is 31 * 64 + 63 + 1 =
    // 2048. Numbers below 10 get a leading zero.
    for (const Case& c : {Case{8, 0, {1, 10}, "#09: "}, Case{9, 0, {1, 11}, "#10: "}, Case{22, 0, {27, 2}, "#23: "},
                          Case{43, 0, {27, 23}, "#44: "}, Case{44, 0, {53, 2}, "#45: "},
                          Case{63, 31 * 64, {53, 21}, "#2048: "}, Case{0, 64, {1, 2}, "#65: "}}) {
        ScreenConsole console;
        grid_label(console, c.i, c.base);
        std::string row = console.row(c.at.row) + " ";  // row_text drops the trailing space
        EXPECT_EQ(row.substr(c.at.column - 1), c.label) << c.i << "+" << c.base;
        EXPECT_EQ(console.cursor(), (Position{c.at.column + static_cast<int>(c.label.size()), c.at.row}));
    }
}

TEST(ClearPrompt, BlanksOnlyRows24And25) {
    ScreenConsole console;
    // Filling the whole screen first makes a blank in any row above 24 show up.
    for (int r = 1; r <= 25; ++r) {
        console.move_to(1, r);
        console.print(std::string(80, '*'));
    }
    clear_prompt(console);
    for (int r = 1; r <= 23; ++r) EXPECT_EQ(console.row(r), std::string(80, '*')) << r;
    EXPECT_EQ(console.row(24), "");
    EXPECT_EQ(console.row(25), "");
    EXPECT_EQ(console.cursor(), (Position{1, 24}));
}

TEST(ShowNotice, ShowsTheMessageAndWaitsForAKey) {
    ScreenConsole console;
    console.type("x");
    show_notice(console, "CZPATCH.DAT: cannot open: No such file or directory");
    EXPECT_EQ(console.row(24), "CZPATCH.DAT: cannot open: No such file or directory");
    EXPECT_EQ(console.keys_left(), 0u);
}

// A notice longer than a row goes on at the start of the next, broken at a
// space; rows above the prompt area make room when it needs more than one.
TEST(ShowNotice, WrapsALongMessageInsteadOfCuttingIt) {
    const std::string reason = "CZPATCH.DAT: not changed: CZPBAK.DAT: cannot create a new copy beside it: Read-only file system";
    const std::string long_word(100, 'w');
    struct Case {
        std::string message;
        std::vector<std::string> rows;  // from row 25 minus their number
    };
    // The cases cover a break at a space, a word longer than a row that has to be cut at column
    // 80, a message that fits, and a line break inside the message that starts a new row.
    const Case cases[] = {
        {reason, {"CZPATCH.DAT: not changed: CZPBAK.DAT: cannot create a new copy beside it:", "Read-only file system"}},
        {long_word, {std::string(80, 'w'), std::string(20, 'w')}},
        {"short", {"short"}},
        {"No answer from the CZ-1 within 2 seconds.\nCheck the cables.",
         {"No answer from the CZ-1 within 2 seconds.", "Check the cables."}},
    };
    for (const Case& c : cases) {
        ScreenConsole console;
        for (int r = 1; r <= 25; ++r) {
            console.move_to(1, r);
            console.print(std::string(80, '*'));
        }
        console.type("x");
        show_notice(console, c.message);
        // Row 25 belongs to the closing prompt, so the message ends on row 24: two rows start at
        // 23, and row 22 must keep its stars.
        const int first = 25 - static_cast<int>(c.rows.size());
        EXPECT_EQ(console.row(first - 1), std::string(80, '*')) << "the rows above stay";
        for (std::size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(console.row(first + static_cast<int>(i)), c.rows[i]);
        EXPECT_EQ(console.row(25), "Press any key to go on.");
    }
}

TEST(DropTypedAhead, TakesEveryKeyWaiting) {
    ScreenConsole console;
    console.type("a43\n");
    // An idle key is not waiting yet; it arrives only once the queue is empty and a key is asked
    // for. Dropping the waiting keys must stop short of asking, or the z would go too.
    console.press_when_idle("z");
    drop_typed_ahead(console);
    EXPECT_EQ(console.keys_left(), 1u) << "only the keys typed ahead go";
    EXPECT_EQ(console.read_key().code, 'z');
}

}  // namespace
}  // namespace czlib
