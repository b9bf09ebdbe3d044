// czlib itself in a real terminal: the menu, choice 9, quitting, and the
// ways a run can be ended from outside.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/terminal.h"

namespace czlib::e2e {
namespace {

namespace fs = std::filesystem;

// Runs czlib as a process in a terminal that the tests can read: keys go in through send, and
// rows, cursor, screen mode and exit status come back. Each test has its own working directory, so
// files put there before the start are what czlib finds, and files read afterwards are what it
// left. "Choice:" on row 18 is the sign that the menu is ready for keys, and tests wait for it
// before typing. The last test needs a standard stream that is no terminal, so it forks czlib
// itself. The array holds the menu lines in screen order, for rows 7 to 16.
const char* const menu_rows[] = {
    "1. Get a Patch from the CZ-1.",
    "2. Send a Patch to the CZ-1.",
    "3. Analyze a Patch.",
    "4. Delete a Patch from Disk.",
    "5. Send a Patch Library to the CZ-1.",
    "6. Edit a Patch Library.",
    "7. Set a Patch Library to a Disk Bank.",
    "8. Update CZ Patch Names.",
    "9. Change CZ-1 MIDI Channel.",
    "Q. Quit.",
};

class MenuEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the six X's in place, so the pattern has to be a
        // writable string. directory_ is set only after that succeeded, so TearDown never removes
        // a path that was not made here.
        std::string pattern = (fs::temp_directory_path() / "czlib-e2e-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        directory_ = pattern;
    }
    void TearDown() override { fs::remove_all(directory_); }

    // Returns a run that the caller may still alter, for instance its size, environment or ignored
    // signals, before a Terminal is made from it. The default port is the built-in simulator, so
    // no MIDI device is needed.
    TerminalRun run(std::vector<std::string> args = {"--midi=sim"}) const {
        TerminalRun r;
        r.directory = directory_;
        r.args = std::move(args);
        return r;
    }

    // Starts czlib and waits for the choice prompt.
    std::unique_ptr<Terminal> start_at_menu() {
        auto terminal = std::make_unique<Terminal>(run());
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns one. A test therefore goes on after a failed start.
        EXPECT_TRUE(terminal->wait_for_row(18, "Choice:")) << terminal->screen();
        return terminal;
    }

    // Reads the file byte for byte. The stream buffer iterators skip no white space, which matters
    // where the stored bytes are a carriage return and a line feed. A missing file gives an empty
    // vector.
    std::vector<unsigned char> channel_file() const {
        std::ifstream in(directory_ / "CZMIDICH.DAT", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path directory_;
};

TEST_F(MenuEndToEnd, ShowsTheMenuWithTheChannelAndThePrompt) {
    auto terminal = start_at_menu();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(terminal->row(7 + i), menu_rows[i]) << "row " << 7 + i;
    // substr throws when the row is shorter than its start, so the length is checked first. The
    // channel text begins at column 59, counted from 0.
    ASSERT_GE(terminal->row(1).size(), 59u);
    EXPECT_EQ(terminal->row(1).substr(59), "CZ Midi Channel = 1");
    // Column first, then row: "Choice:" fills columns 0 to 6 of row 18, and the cursor waits at
    // column 9.
    EXPECT_EQ(terminal->cursor(), (Position{9, 18}));
    EXPECT_TRUE(terminal->in_alternate_screen());
}

TEST_F(MenuEndToEnd, ChoiceNineChangesTheChannelOnScreenAndInTheFile) {
    struct Case {
        const char* typed;
        const char* shown;
        std::vector<unsigned char> stored;
    };
    // The file holds the channel less one: 5 is stored as 4 and 16 as 15. Channel 11 gives 10,
    // which is the line feed, and that is expected as the pair CR LF, so this one case makes a
    // file of two bytes.
    const Case cases[] = {
        {"5", "CZ Midi Channel = 5", {4}},
        {"11", "CZ Midi Channel = 11", {'\r', '\n'}},
        {"16", "CZ Midi Channel = 16", {15}},
    };
    auto terminal = start_at_menu();
    // One run serves all the cases, so each change starts from the channel the case before it
    // left.
    for (const Case& c : cases) {
        terminal->send("9");
        ASSERT_TRUE(terminal->wait_for_text("Enter the MIDI channel is the CZ using (1-16) :")) << terminal->screen();
        terminal->send(std::string(c.typed) + "\r");
        ASSERT_TRUE(terminal->wait_for_text(c.shown)) << terminal->screen();
        // The file is read only after the prompt is back, when the dialogue is over.
        ASSERT_TRUE(terminal->wait_for_row(18, "Choice:"));
        EXPECT_EQ(channel_file(), c.stored) << c.typed;
    }
}

TEST_F(MenuEndToEnd, KeysWithoutCharacterAreRefusedAsOneKeyEach) {
    auto terminal = start_at_menu();
    // Cursor up in both modes, F1, F5, Alt-x, Alt-1 and a lone Escape.
    for (const char* key : {"\x1bOA", "\x1b[A", "\x1bOP", "\x1b[15~", "\x1bx", "\x1b" "1"}) {
        // A sequence taken apart into single characters would show here: the 1 in Alt-1 or in F5's
        // bytes is a menu choice and would leave the menu.
        terminal->send(key);
        // A refused key changes nothing that could be waited for, so a fixed time is given for a
        // wrong reaction to appear.
        terminal->settle(100ms);
        // The + 1 leaves the escape byte out of the failure message.
        EXPECT_EQ(terminal->row(18), "Choice:") << "after the key " << key + 1;
    }
    terminal->send("9");
    EXPECT_TRUE(terminal->wait_for_text("Current CZ MIDI channel is channel #1."));
}

// Esc at the analysis's (D)isk/(C)Z/(Q)uit question goes back to the menu as
// Q there does, in a window of 80 x 24; the menu's own Choice: takes no Esc (above).
TEST_F(MenuEndToEnd, EscAtTheAnalysisSourceQuestionGoesBackToTheMenu) {
    TerminalRun in_24_rows = run();
    in_24_rows.rows = 24;
    Terminal terminal(in_24_rows);
    ASSERT_TRUE(terminal.wait_for_row(18, "Choice:")) << terminal.screen();
    terminal.send("3");
    ASSERT_TRUE(terminal.wait_for_text("or (Q)uit :")) << terminal.screen();
    terminal.send("\x1b");
    // The pause keeps Esc a key of its own. With the 9 right behind it, the two bytes would be the
    // same as those of Alt-9.
    terminal.settle(100ms);
    terminal.send("9");
    EXPECT_TRUE(terminal.wait_for_text("Current CZ MIDI channel is channel #1.")) << terminal.screen();
}

// Esc or 0 at choice 9, after a refused answer too, goes back to the menu
// with the channel and CZMIDICH.DAT as they were.
TEST_F(MenuEndToEnd, EscOrZeroLeavesTheChannelDialogue) {
    // The third entry gives an answer that is refused, then Esc at the repeated question.
    for (const char* back : {"\x1b", "0\r", "x\r\x1b"}) {
        SCOPED_TRACE(back);
        TerminalRun in_24_rows = run();
        in_24_rows.rows = 24;
        Terminal terminal(in_24_rows);
        ASSERT_TRUE(terminal.wait_for_row(18, "Choice:")) << terminal.screen();
        terminal.send("9");
        ASSERT_TRUE(terminal.wait_for_text("(1-16) :")) << terminal.screen();
        terminal.send(back);
        EXPECT_TRUE(terminal.wait_for_row(18, "Choice:")) << terminal.screen();
        EXPECT_EQ(terminal.screen().find("(1-16) :"), std::string::npos) << terminal.screen();
        EXPECT_NE(terminal.row(1).find("CZ Midi Channel = 1"), std::string::npos) << terminal.screen();
        // The directory is shared by the three rounds, so a file written in an earlier one would
        // be found here too.
        EXPECT_FALSE(fs::exists(directory_ / "CZMIDICH.DAT"));
        terminal.send("q");
        EXPECT_TRUE(terminal.wait_for_exit());
    }
}

// Tone names are data: every byte shows as its code page 437 glyph (as '?'
// where the terminal's character set has none), and none reaches the
// terminal as a control code.
TEST_F(MenuEndToEnd, NamesShowAsDosGlyphsAndNeverAsControlCodes) {
    // 64 names of 16 bytes each, all blank; only the first is replaced below.
    std::string names(1024, ' ');
    // The length is given because the text contains a zero byte, at which a plain C string would
    // end. Fifteen bytes are written out, and the sixteenth is the literal's own terminating zero.
    names.replace(0, 16, std::string("\x01\x81\x1b[2J\x07\x0d\x0a\xdb\x00\xe1\x7f\xff!", 16));
    std::ofstream(directory_ / "CZPATCH.NAM", std::ios::binary) << names;
    struct Case {
        const char* locale;
        const char* row;  // the name's last byte is a zero
    };
    // A zero byte shows as a blank in both locales. In the second row the literal is split so that
    // two question marks and the exclamation mark do not stand together as a trigraph.
    const Case cases[] = {
        {"C.UTF-8", "#01: \u263A\u00FC\u2190[2J\u2022\u266A\u25D9\u2588 \u00DF\u2302 !      #23:"},
        {"C", "#01: ???[2J???? ??" "?!      #23:"},
    };
    for (const Case& c : cases) {
        TerminalRun in_locale = run();
        in_locale.env = {{"LANG", c.locale}};
        Terminal terminal(in_locale);
        ASSERT_TRUE(terminal.wait_for_row(18, "Choice:")) << terminal.screen();
        terminal.send("1");
        ASSERT_TRUE(terminal.wait_for_text("#64:")) << terminal.screen();
        terminal.settle(100ms);
        EXPECT_EQ(terminal.row(1), "Patches in the memory of the CZ-1:") << c.locale;
        // Only the start of the row is compared, since further list columns follow on the same
        // row.
        EXPECT_TRUE(terminal.row(2).starts_with(c.row)) << c.locale << ": " << terminal.row(2);
    }
}

TEST_F(MenuEndToEnd, QuitClearsTheScreenAndRestoresTheTerminal) {
    auto terminal = start_at_menu();
    terminal->send("q");
    auto status = terminal->wait_for_exit();
    ASSERT_TRUE(status) << "czlib did not end on q";
    EXPECT_EQ(status->code, 0);
    // Without this check, a run that never switched to the alternate screen would pass the next
    // one.
    EXPECT_TRUE(terminal->entered_alternate_screen());
    EXPECT_FALSE(terminal->in_alternate_screen());
    // Each of the 25 rows is empty and adds just its line end.
    EXPECT_EQ(terminal->screen(), std::string(25, '\n'));
}

TEST_F(MenuEndToEnd, RunsOverAPtyAsItsMidiPortAndNamesItInTheBanner) {
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    // ttyname returns a buffer that later calls may overwrite, so the path is copied. Both ends of
    // the pty stay open here until czlib has ended; closing the master earlier would hang up its
    // MIDI port.
    std::string path = ::ttyname(slave);
    Terminal terminal(run({"--midi=" + path}));
    EXPECT_TRUE(terminal.wait_for_row(18, "Choice:")) << terminal.screen();
    EXPECT_EQ(terminal.row(4), "MIDI port: " + path + " (terminal device " + path + " in raw mode)");
    terminal.send("q");
    auto status = terminal.wait_for_exit();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, 0);
    ::close(master);
    ::close(slave);
}

TEST_F(MenuEndToEnd, ARedrawFollowsAResizeBelowTheSizeAndBack) {
    auto terminal = start_at_menu();
    terminal->resize(60, 20);
    ASSERT_TRUE(terminal->wait_for_text("too small")) << terminal->screen();
    terminal->resize(80, 25);
    // Row 16 is the last menu row, 7 + 9, so its return shows that the menu was drawn again after
    // the notice.
    ASSERT_TRUE(terminal->wait_for_row(16, "Q. Quit.")) << terminal->screen();
    ASSERT_TRUE(terminal->wait_for_row(18, "Choice:")) << terminal->screen();
    terminal->settle(100ms);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(terminal->row(7 + i), menu_rows[i]);
    EXPECT_EQ(terminal->cursor(), (Position{9, 18}));
    terminal->send("q");
    ASSERT_TRUE(terminal->wait_for_exit());
}

TEST_F(MenuEndToEnd, ATerminalItCannotDrawOnIsRefused) {
    struct Case {
        int columns;
        int rows;
        const char* term;
        const char* message;
    };
    // The first two cases each miss the minimum by one, in one dimension only: 79 columns with
    // rows enough, then 23 rows with columns enough.
    const Case cases[] = {
        {79, 25, "xterm-256color", "czlib needs at least 80 x 24"},
        {80, 23, "xterm-256color", "czlib needs at least 80 x 24"},
        {80, 25, "dumb", "cannot place the cursor"},
        {80, 25, "no-such-terminal", "cannot use the terminal (TERM=no-such-terminal)"},
    };
    for (const Case& c : cases) {
        TerminalRun refused = run();
        refused.columns = c.columns;
        refused.rows = c.rows;
        refused.env = {{"TERM", c.term}};
        Terminal terminal(refused);
        EXPECT_TRUE(terminal.wait_for_text(c.message)) << c.term << "\n" << terminal.screen();
        auto status = terminal.wait_for_exit();
        ASSERT_TRUE(status) << c.term;
        EXPECT_EQ(status->code, 1) << c.term;
    }
}

// The hang-up comes as SIGHUP, or, where that is ignored, as the end of the
// terminal's input. The kernel reports the two in either order, so with
// SIGHUP watched the run may end by either.
TEST_F(MenuEndToEnd, AHangUpEndsTheRunWithoutSpinning) {
    struct Case {
        std::vector<int> ignored;
        std::vector<int> statuses;
    };
    // With SIGHUP watched, 129 (128 + 1) or 1 will do. Where it is ignored, no signal can end the
    // run, so only the 1 for the end of input is left.
    const Case cases[] = {{{}, {128 + SIGHUP, 1}}, {{SIGHUP}, {1}}};
    for (const Case& c : cases) {
        TerminalRun hung = run();
        hung.ignored_signals = c.ignored;
        Terminal terminal(hung);
        ASSERT_TRUE(terminal.wait_for_row(18, "Choice:")) << terminal.screen();
        terminal.hang_up();
        auto status = terminal.wait_for_exit(3s);
        ASSERT_TRUE(status) << "czlib still runs after its terminal hung up";
        // code is empty when a signal killed the process, so it is checked before it is
        // dereferenced below.
        ASSERT_TRUE(status->code) << "czlib was killed by signal " << status->signal.value_or(0);
        EXPECT_THAT(c.statuses, ::testing::Contains(*status->code));
        // A loop that kept reading the ended input would burn processor time until it stopped.
        EXPECT_LT(status->cpu_seconds, 1.0);
    }
}

TEST_F(MenuEndToEnd, TerminationSignalsEndTheRunWithTheTerminalRestored) {
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        auto terminal = start_at_menu();
        ::kill(terminal->pid(), signal_number);
        auto status = terminal->wait_for_exit();
        ASSERT_TRUE(status) << "signal " << signal_number;
        // An exit code, such as 143 for SIGTERM (128 + 15), means that czlib caught the signal and
        // ended by itself. Death by the signal would leave no code and no chance to restore the
        // screen.
        EXPECT_EQ(status->code, 128 + signal_number);
        EXPECT_FALSE(terminal->in_alternate_screen());
    }
}

TEST_F(MenuEndToEnd, CtrlCAndCtrlBackslashEndTheRunWithTheTerminalRestored) {
    struct Case {
        const char* key;
        int signal_number;
    };
    for (const Case& c : {Case{"\x03", SIGINT}, Case{"\x1c", SIGQUIT}}) {
        auto terminal = start_at_menu();
        terminal->send(c.key);
        auto status = terminal->wait_for_exit();
        ASSERT_TRUE(status);
        EXPECT_EQ(status->code, 128 + c.signal_number) << "killed by signal " << status->signal.value_or(0);
        EXPECT_FALSE(terminal->in_alternate_screen());
    }
}

// A FIFO in place of the names file would block the start-up in its open,
// with the signals held; it is refused at once instead.
TEST_F(MenuEndToEnd, AFifoInPlaceOfTheNamesFileIsRefusedAtStartUp) {
    // The FIFO has to exist before the terminal is started, because the names file is opened
    // during start-up.
    ASSERT_EQ(::mkfifo((directory_ / "CZPATCH.NAM").c_str(), 0600), 0);
    Terminal terminal(run());
    EXPECT_TRUE(terminal.wait_for_text("CZPATCH.NAM: refused: it is a FIFO")) << terminal.screen();
    // A key takes the refusal off the screen; x is no menu choice.
    terminal.send("x");
    ASSERT_TRUE(terminal.wait_for_row(18, "Choice:")) << terminal.screen();
    terminal.send("q");
    ASSERT_TRUE(terminal.wait_for_exit());
}

// Keys typed while the terminal is too small to show the screen do not reach
// the prompts: a blind 4, 3, Enter deletes nothing.
TEST_F(MenuEndToEnd, KeysTypedWhileTheTerminalIsTooSmallAreDropped) {
    // Three records of 144 bytes, so that record 3 exists and a deletion that got through would
    // change the file.
    std::vector<char> bank(3 * 144, 'b');
    {
        // The inner block closes the stream, so the bytes are on disk before czlib starts.
        std::ofstream out(directory_ / "CZPATCH.DAT", std::ios::binary);
        out.write(bank.data(), static_cast<std::streamsize>(bank.size()));
    }
    auto terminal = start_at_menu();
    terminal->resize(60, 20);
    ASSERT_TRUE(terminal->wait_for_text("too small")) << terminal->screen();
    for (const char* key : {"4", "3", "\r"}) {
        terminal->send(key);
        terminal->settle(100ms);
    }
    terminal->resize(80, 25);
    ASSERT_TRUE(terminal->wait_for_row(18, "Choice:")) << terminal->screen();
    // Gives keys that were held back, rather than dropped, time to act on the menu.
    terminal->settle(200ms);
    EXPECT_EQ(terminal->row(18), "Choice:") << "a key reached the menu";
    std::ifstream in(directory_ / "CZPATCH.DAT", std::ios::binary);
    EXPECT_EQ(std::vector<char>(std::istreambuf_iterator<char>(in), {}), bank);
    terminal->send("q");
    ASSERT_TRUE(terminal->wait_for_exit());
}

// Without a terminal on both standard input and output: one line on standard
// error and status 2.
TEST_F(MenuEndToEnd, StandardInputOrOutputNotATerminalIsRefused) {
    for (bool input_is_terminal : {false, true}) {
        int master = -1, slave = -1;
        ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        // The first pipe stands in for the stream that is no terminal, its read end as input or
        // its write end as output. The second carries standard error back to the test.
        int other[2], error[2];
        ASSERT_EQ(::pipe(other), 0);
        ASSERT_EQ(::pipe(error), 0);
        pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(input_is_terminal ? slave : other[0], STDIN_FILENO);
            ::dup2(input_is_terminal ? other[1] : slave, STDOUT_FILENO);
            ::dup2(error[1], STDERR_FILENO);
            // _exit leaves out the exit handlers and buffered output copied from the test process.
            // 126 and 127 keep a failed chdir or exec apart from the expected status 2.
            if (::chdir(directory_.c_str()) != 0) _exit(126);
            ::execl(CZLIB_BINARY, CZLIB_BINARY, "--midi=sim", static_cast<char*>(nullptr));
            _exit(127);
        }
        ::close(error[1]);
        ::close(other[0]);
        ::close(slave);
        std::string message;
        char bytes[256];
        pollfd readable{error[0], POLLIN, 0};
        // The parent has closed its own write end of the error pipe, so read returns 0 once the
        // child is gone. Each wait is limited to 5 seconds in case czlib keeps running.
        while (::poll(&readable, 1, 5000) > 0) {
            ssize_t n = ::read(error[0], bytes, sizeof bytes);
            if (n <= 0) break;
            message.append(bytes, static_cast<std::size_t>(n));
        }
        ::kill(pid, SIGKILL);  // in case it did not end by itself
        int wait_status = 0;
        // Until this call collects it, an ended child keeps its process number, so the kill above
        // cannot hit another process. A child that had to be killed fails the WIFEXITED check.
        ASSERT_EQ(::waitpid(pid, &wait_status, 0), pid);
        ::close(error[0]);
        ::close(other[1]);
        ::close(master);
        ASSERT_TRUE(WIFEXITED(wait_status));
        EXPECT_EQ(WEXITSTATUS(wait_status), 2);
        // Needed before the next check: for an empty message, size() - 1 wraps round to npos,
        // which is also what find returns, and the comparison would pass.
        ASSERT_FALSE(message.empty());
        // The first line end is also the last character, so the message is exactly one complete
        // line.
        EXPECT_EQ(message.find('\n'), message.size() - 1) << message;
        EXPECT_NE(message.find("terminal"), std::string::npos) << message;
    }
}

}  // namespace
}  // namespace czlib::e2e
