/*
 * Checks how a command line is split into czlib's own settings, a verb with its options and
 * operands, and the words left over. parse_command_line is called directly for the split,
 * startup() hands its leftover arguments on to interpret_startup_arguments, and run_program is run
 * whole for the exit status and the printed text. A mistake in czlib's own options throws
 * UsageError, while one in a verb's options is kept in verb->refusal for the verb to report. Tests
 * that run the program put string buffers under the standard streams and must put the old ones
 * back before those buffers are destroyed.
 */
#include "shell/command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "core/printable.h"

#include <iostream>
#include <sstream>
#include <variant>

#include "core/errors.h"
#include "core/exit_status.h"
#include "shell/program.h"
#include "support/line_width.h"
#include "support/temp_dir.h"

namespace czlib {
namespace {

// The request, or the message of the usage error raised.
std::variant<StartupRequest, std::string> startup(std::vector<std::string> args) {
    // Parsing and interpreting share one try, so a refusal from either step comes back as text. An
    // exception of another type passes through and fails the test.
    try {
        return interpret_startup_arguments(parse_command_line(args).arguments);
    } catch (const UsageError& failure) {
        return std::string(failure.what());
    }
}

TEST(StartupArguments, TheDosForms) {
    struct Case {
        std::vector<std::string> args;
        std::optional<int> channel;  // its number
        bool scan;
    };
    // {"3", "other"} gives channel 3 and no scan: a second word that is not /load is passed over.
    // In {"--midi=sim", "7", "/Load"} the parser takes the option out first, so 7 still stands
    // first, and the case of /load does not matter.
    for (const Case& c : {Case{{}, std::nullopt, false}, Case{{"/load"}, std::nullopt, true},
                          Case{{"/LOAD"}, std::nullopt, true}, Case{{"5", "/LOAD"}, 5, true}, Case{{"11"}, 11, false},
                          Case{{"16"}, 16, false}, Case{{"1"}, 1, false}, Case{{"3", "other"}, 3, false},
                          Case{{"--midi=sim", "7", "/Load"}, 7, true}, Case{{"2", "--midi=hw:1,0"}, 2, false}}) {
        auto result = startup(c.args);
        // The std::get in the message would throw if a request were held, but it is evaluated only
        // when the assertion fails, and then the string is there.
        ASSERT_TRUE(std::holds_alternative<StartupRequest>(result)) << std::get<std::string>(result);
        const auto& request = std::get<StartupRequest>(result);
        EXPECT_EQ(request.channel ? std::optional<int>(request.channel->number()) : std::nullopt, c.channel);
        EXPECT_EQ(request.scan_names, c.scan);
    }
}

TEST(StartupArguments, RefusesAChannelThatIsNotOneToSixteen) {
    // 0 and 17 lie just outside the range. Order counts too: {"5", "/LOAD"} is taken above,
    // {"/load", "5"} is refused here. The first element spells out its type so that the type of
    // the list can be deduced; the bare braces after it follow.
    for (std::vector<std::string> args : {std::vector<std::string>{"0"}, {"17"}, {"-1"}, {"5x"}, {""},
                                          {"/load", "5"}, {"+3"}}) {
        auto result = startup(args);
        ASSERT_TRUE(std::holds_alternative<std::string>(result)) << args[0];
        EXPECT_NE(std::get<std::string>(result).find("1 to 16"), std::string::npos);
    }
}

TEST(CommandLine, OwnOptionsStandAnywhere) {
    // Options stand before and after the operand, and with them taken out only "4" is left in
    // arguments.
    CommandLine line = parse_command_line({"--list-midi", "4", "--midi=/dev/midi1", "--help", "--version"});
    EXPECT_EQ(line.midi_port, "/dev/midi1");
    EXPECT_TRUE(line.list_midi && line.help && line.version);
    EXPECT_EQ(line.arguments, std::vector<std::string>{"4"});
}

TEST(CommandLine, RefusesUnknownOptions) {
    // Besides the unknown name, a known option is refused when its value is missing: --midi as the
    // last word, and --midi= with nothing behind the sign.
    for (std::vector<std::string> args : {std::vector<std::string>{"--frobnicate"}, {"4", "--midi"}, {"--midi="}}) {
        EXPECT_THROW(parse_command_line(args), UsageError) << args.back();
    }
}

TEST(CommandLine, ShortAndLongFormsWithTheirValueJoinedOrApart) {
    using Args = std::vector<std::string>;
    struct Case {
        Args args;
        std::optional<std::string> port;
        Args arguments;
    };
    // A short option takes its value as the next word or joined without a sign (-msim); a long one
    // takes it as the next word or after =. Either way neither the option nor its value stays in
    // arguments.
    const Case cases[] = {
        {{"-m", "sim", "5"}, "sim", {"5"}},
        {{"-msim"}, "sim", {}},
        {{"--midi", "hw:1,0", "/load"}, "hw:1,0", {"/load"}},
        {{"--midi=hw:1,0"}, "hw:1,0", {}},
        {{"--mi=sim"}, "sim", {}},                    // a long option cut to what is unique
        {{"3", "--", "--midi=sim"}, std::nullopt, {"3", "--midi=sim"}},  // "--" ends the options
        {{"-m", "-"}, "-", {}},                        // a value apart is taken whatever it looks like
    };
    for (const Case& c : cases) {
        CommandLine line = parse_command_line(c.args);
        EXPECT_EQ(line.midi_port, c.port) << c.args[0];
        EXPECT_EQ(line.arguments, c.arguments) << c.args[0];
    }
    // Short flags may share one dash: -hV sets help and version together.
    CommandLine line = parse_command_line({"-hV", "--list-midi"});
    EXPECT_TRUE(line.help && line.version && line.list_midi);
}

TEST(CommandLine, AVerbGetsItsOwnOptionsInOneFormAndItsOperandsAfterThem) {
    using Args = std::vector<std::string>;
    struct Case {
        Args args;
        Args arguments;
    };
    // In the first row -m sim is czlib's own and disappears, and the verb's flag moves in front of
    // a.syx. The shortened --keep comes out under its full name. A "--" is kept, and moved behind
    // the verb if it stood before it, because without it the verb would read --odd.syx or -x.syx
    // as an option.
    const Case cases[] = {
        {{"import", "a.syx", "--keep-duplicates", "-m", "sim"}, {"import", "--keep-duplicates", "a.syx"}},
        {{"import", "--keep", "-"}, {"import", "--keep-duplicates", "-"}},
        {{"import", "--", "--odd.syx", "-"}, {"import", "--", "--odd.syx", "-"}},
        {{"-m", "sim", "--", "import", "-x.syx"}, {"import", "--", "-x.syx"}},
        // What the verb does not take reaches it as given, for it to refuse with its own synopsis.
        {{"import", "--bogus=1", "-x", "a.syx"}, {"import", "--bogus", "-x", "a.syx"}},
        {{"list", "--keep-duplicates"}, {"list", "--keep-duplicates"}},
    };
    // The failure message uses args[1], so a new row needs at least two words.
    for (const Case& c : cases) EXPECT_EQ(parse_command_line(c.args).arguments, c.arguments) << c.args[1];
}

TEST(CommandLine, AVerbsOptionsArriveReadAndChecked) {
    CommandLine line = parse_command_line({"edit", "--no-send", "--memory", "12", "-m", "sim"});
    ASSERT_TRUE(line.verb);
    // get_if gives null when the variant holds another verb's options, hence the assertion before
    // edit is used.
    const auto* edit = std::get_if<EditOptions>(&line.verb->options);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->memory, "12") << "as typed, read with the instrument's own numbers when the verb runs";
    EXPECT_TRUE(edit->no_send);
    // --mod is short for --model and stands between the operands. Its value becomes
    // ExportModel::cz101, and the operands close up in the order typed: f.syx, then 1-3.
    line = parse_command_line({"export", "f.syx", "--mod=cz101", "1-3"});
    ASSERT_TRUE(line.verb && std::holds_alternative<ExportOptions>(line.verb->options));
    EXPECT_EQ(std::get<ExportOptions>(line.verb->options).model, ExportModel::cz101);
    EXPECT_EQ(line.verb->operands, (std::vector<std::string>{"f.syx", "1-3"}));
    EXPECT_FALSE(line.verb->refusal);
    // A lone 5 is a channel for the startup arguments, so verb stays empty.
    EXPECT_FALSE(parse_command_line({"5"}).verb);

    // What a verb cannot take waits for it to say, as its own usage error.
    struct Case {
        std::vector<std::string> args;
        std::string refusal;
    };
    // None of these throws: parse_command_line returns a verb with the text in refusal. The last
    // row has two mistakes and only the first, --bogus, is reported. The memory is checked here
    // although it is kept as typed, so 65 is refused while 12 above stays "12".
    const Case refused[] = {
        {{"export", "--model=cz5000", "f.syx", "1"}, "--model takes cz1 or cz101 (for the CZ-101, 1000, 3000 and 5000), not 'cz5000'"},
        {{"edit", "--memory=65"}, "the memory must be a whole number from 1 to 64 or A1 to H8, not '65'"},
        {{"import", "--keep-duplicates=yes", "a.syx"}, "option '--keep-duplicates' takes no value"},
        {{"export", "f.syx", "1", "--model"}, "option '--model' needs a value"},
        {{"import", "--bogus", "--keep-duplicates=yes"}, "unknown option '--bogus'"},
    };
    for (const Case& c : refused) {
        line = parse_command_line(c.args);
        ASSERT_TRUE(line.verb) << c.args[1];
        EXPECT_EQ(line.verb->refusal, c.refusal) << c.args[1];
    }
}

TEST(CommandLine, TheInstrumentAndTheHandshakeAreCzlibsOwnOptionsAnywhere) {
    using Args = std::vector<std::string>;
    struct Case {
        Args args;
        std::optional<cz::Model> instrument;
        Handshake handshake;
    };
    // The word auto and no option at all both give Handshake::automatic. The options are found
    // before the verb, after it, after its operand or with no verb at all, and --instr is enough
    // to name --instrument.
    const Case cases[] = {
        {{}, std::nullopt, Handshake::automatic},
        {{"--instrument=cz1"}, cz::Model::cz1, Handshake::automatic},
        {{"--instrument", "cz101", "list"}, cz::Model::cz101, Handshake::automatic},
        {{"get", "5", "--instrument=cz1000", "--handshake=stepwise"}, cz::Model::cz1000, Handshake::stepwise},
        {{"--instr=cz3000", "--handshake", "combined"}, cz::Model::cz3000, Handshake::combined},
        {{"--instrument=cz5000", "--handshake=auto", "3"}, cz::Model::cz5000, Handshake::automatic},
        {{"pull", "--instrument=cz230s"}, cz::Model::cz230s, Handshake::automatic},
        {{"--instrument=cz1", "--instrument=cz101"}, cz::Model::cz101, Handshake::automatic},  // the last one given
    };
    for (const Case& c : cases) {
        const CommandLine line = parse_command_line(c.args);
        EXPECT_EQ(line.instrument, c.instrument) << ::testing::PrintToString(c.args);
        EXPECT_EQ(line.handshake, c.handshake) << ::testing::PrintToString(c.args);
        // Naming an instrument does not by itself ask for the names to be cleared; that takes the
        // separate option tested below.
        EXPECT_FALSE(line.clear_names);
    }
    EXPECT_TRUE(parse_command_line({"--instrument=cz101", "--clear-names", "names"}).clear_names);

    // Unlike a verb's own mistakes, these throw. Values must match the listed spelling exactly, so
    // CZ-101 is refused where cz101 is taken, and so is automatic, the enumerator's name, where
    // the word is auto.
    const std::pair<Args, std::string> refused[] = {
        {{"--instrument=cz2000s"}, "--instrument takes one of cz1, cz101, cz1000, cz3000, cz5000, cz230s, not 'cz2000s'"},
        {{"--instrument=CZ-101"}, "--instrument takes one of cz1, cz101, cz1000, cz3000, cz5000, cz230s, not 'CZ-101'"},
        {{"--instrument="}, "--instrument takes one of cz1, cz101, cz1000, cz3000, cz5000, cz230s, not ''"},
        {{"--instrument"}, "option '--instrument' needs a value"},
        {{"--handshake=usb"}, "--handshake takes combined, stepwise or auto, not 'usb'"},
        {{"--handshake=automatic"}, "--handshake takes combined, stepwise or auto, not 'automatic'"},
        {{"--clear-names", "names"}, "--clear-names goes with --instrument=MODEL"},
    };
    for (const auto& [args, text] : refused) {
        // The exception is caught by hand so its whole text can be compared; ADD_FAILURE covers
        // the case where nothing is thrown.
        try {
            (void)parse_command_line(args);
            ADD_FAILURE() << "taken: " << ::testing::PrintToString(args);
        } catch (const UsageError& error) {
            EXPECT_EQ(std::string(error.what()), text);
        }
    }
    // --model stays export's: the form of the file written, not the instrument.
    const CommandLine line = parse_command_line({"export", "--model=cz101", "f.syx", "1"});
    EXPECT_EQ(line.instrument, std::nullopt);
    // The same option given to a verb that does not take it becomes that verb's refusal, not an
    // instrument.
    EXPECT_EQ(parse_command_line({"list", "--model=cz101"}).verb->refusal, "unknown option '--model'");
}

TEST(CommandLine, AFlagGivenAValueIsAUsageError) {
    std::ostringstream captured;
    // std::cerr writes into captured until the old buffer is put back. That is done before the
    // checks, so nothing is left pointing at captured when it is destroyed.
    std::streambuf* previous = std::cerr.rdbuf(captured.rdbuf());
    const int status = run_program({"import", "--keep-duplicates=yes", "missing.syx"});
    std::cerr.rdbuf(previous);
    EXPECT_EQ(status, exit_status::usage_error);
    // The refusal kept by the parser is printed under the verb's name, "czlib import:", where a
    // mistake in czlib's own options starts with "czlib:" alone. Only the start is compared
    // because more text follows.
    EXPECT_THAT(captured.str(), ::testing::StartsWith("czlib import: option '--keep-duplicates' takes no value\n"));
}

// What run_program printed, and its exit status.
struct Printed {
    int status;
    std::string out, err;
};

// What run_program prints, its streams taken for a terminal's.
Printed printed_by(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    std::streambuf* previous_out = std::cout.rdbuf(out.rdbuf());
    std::streambuf* previous_err = std::cerr.rdbuf(err.rdbuf());
    verbs::set_terminal(std::cout, true);
    verbs::set_terminal(std::cerr, true);
    const int status = run_program(args);
    // The terminal marks are set to false, not to what they were before, so after each call both
    // streams count as no terminal.
    verbs::set_terminal(std::cout, false);
    verbs::set_terminal(std::cerr, false);
    // The old buffers go back before out and err are destroyed; otherwise the next write to
    // std::cout or std::cerr would use a dead object.
    std::cout.rdbuf(previous_out);
    std::cerr.rdbuf(previous_err);
    return {status, out.str(), err.str()};
}

// What was typed is repeated with its control bytes escaped, as file names are.
TEST(CommandLine, ARefusalRepeatsWhatWasTypedWithItsControlBytesEscaped) {
    // The escape byte 0x1b is 27, octal 033, so it must appear as the four characters \033. The
    // rows reach different refusals: a word that is no verb, a bad value, an unknown option of
    // czlib's own and one of a verb's.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"x\x1b[2J"}, "'x\\033[2J' is not a verb"},
        {{"help", "x\x1b[2J"}, "'x\\033[2J' is not a verb"},
        {{"--instrument=\x1b[2J", "list"}, "'\\033[2J'"},
        {{"--handshake=\x1b[2J", "list"}, "'\\033[2J'"},
        {{"--pace=\x1b[2J", "list"}, "'\\033[2J'"},
        {{"--\x1b[2J"}, "unknown option '--\\033[2J'"},
        {{"list", "--\x1b[2J"}, "unknown option '--\\033[2J'"},
        {{"\x1b"}, "\\033"},
    };
    for (const auto& [args, says] : cases) {
        const Printed result = printed_by(args);
        EXPECT_EQ(result.status, exit_status::usage_error) << says;
        EXPECT_THAT(result.err, ::testing::HasSubstr(says));
        // The whole error text is searched, so no raw escape byte may come from any other part of
        // the message either.
        EXPECT_EQ(result.err.find('\x1b'), std::string::npos) << says;
    }
}

TEST(CommandLine, AWordThatIsNoVerbNamesTheNearestVerb) {
    // Verbs are matched by case, so Show is not a verb, though show is the one suggested. Even
    // abc, which shares no letter with get, receives a suggestion.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"lsit"}, "list"}, {{"hlep"}, "help"}, {{"exprot", "a.syx"}, "export"}, {{"Show", "3"}, "show"},
        {{"abc"}, "get"}, {{"browze"}, "browse"}, {{"help", "lsit"}, "list"}, {{"--midi=sim", "restor"}, "restore"},
    };
    for (const auto& [args, nearest] : cases) {
        const Printed result = printed_by(args);
        // The misspelt word is the second one when help or --midi=sim stands first.
        const std::string& word = args[0] == "help" || args[0] == "--midi=sim" ? args[1] : args[0];
        EXPECT_EQ(result.status, exit_status::usage_error) << word;
        // The text is compared whole, so the suggestion and the hint must be all that is printed.
        EXPECT_EQ(result.err, "czlib: '" + word + "' is not a verb; did you mean '" + nearest + "'?\n" + usage_hint());
        EXPECT_EQ(result.out, "");
    }
}

// A word of the command line echoed back is shown as shown_name shows it: none of its bytes acts on the terminal.
TEST(CommandLine, WordsEchoedBackHaveTheirControlBytesEscaped) {
    // Bell, newline and carriage return are shown by their letters, \a, \n and \r, and the escape
    // byte by its octal number.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"\x1b[31mlsit"}, "'\\033[31mlsit'"},
        {{"ls\ait"}, "'ls\\ait' is not a verb"},
        {{"help", "ls\nit"}, "'ls\\nit' is not a verb"},
        {{"import", "--bogus\x1b]0;x\a", "a.syx"}, "unknown option '--bogus\\033]0;x\\a'"},
        {{"--bogus\r"}, "unknown option '--bogus\\r'"},
        {{"-\x1b"}, "'-\\033'"},
    };
    for (const auto& [args, shown] : cases) {
        const Printed result = printed_by(args);
        SCOPED_TRACE(shown);
        EXPECT_EQ(result.status, exit_status::usage_error);
        EXPECT_THAT(result.err, ::testing::HasSubstr(shown));
        // Only the first line is checked, since the newlines that end the lines of the message are
        // control bytes themselves. A raw newline echoed from ls\nit would cut this line short,
        // but the substring check above would already have failed.
        const std::string first_line = result.err.substr(0, result.err.find('\n'));
        EXPECT_TRUE(std::none_of(first_line.begin(), first_line.end(), [](char c) { return is_control(static_cast<unsigned char>(c)); }))
            << first_line;
    }
}

TEST(CommandLine, HelpShowsTheHelpOrTheLinesOfOneVerb) {
    const Printed all = printed_by({"help"});
    EXPECT_EQ(all.status, exit_status::done);
    // Help that was asked for goes to standard output, so it is looked for in out and not in err.
    EXPECT_EQ(all.out, usage_text());
    EXPECT_THAT(usage_text(), ::testing::HasSubstr("  help [VERB]      this text"));
    const Printed one = printed_by({"help", "diff"});
    EXPECT_EQ(one.status, exit_status::done);
    EXPECT_THAT(one.out, ::testing::StartsWith("Usage: czlib [OPTIONS] diff A B\n  diff A B         the items"));
    // help takes one verb at most; a second one is a usage error.
    EXPECT_EQ(printed_by({"help", "diff", "show"}).status, exit_status::usage_error);
}

// Every text of the command line fits a window of 80 columns.
TEST(CommandLine, EveryUsageAndHelpTextFitsEightyColumns) {
    std::vector<std::string> texts{usage_text(), usage_hint()};
    for (const char* verb : {"import", "export", "list", "pull", "send", "get", "browse", "listen", "backup", "restore", "edit",
                             "set", "names", "show", "diff", "duplicates"}) {
        ASSERT_TRUE(verb_help(verb)) << verb;
        texts.push_back(*verb_help(verb));
        // No verb takes --frobnicate, so each one is made to print its own usage error, which is
        // measured along with its help.
        texts.push_back(printed_by({verb, "--frobnicate"}).err);  // the verb's usage error
    }
    texts.push_back(printed_by({"lsit"}).err);
    {
        // A port that is not there, or a setting the simulator does not know: the verb opens no file first.
        testing::TempDir empty;
        // Both options are well formed, so the status is failed and not usage_error: the refusal
        // comes when the port is to be used.
        for (const char* port : {"--midi=hw:7,0", "--midi=sim:silent"}) {
            const Printed refused = printed_by({port, "pull"});
            EXPECT_EQ(refused.status, exit_status::failed) << refused.err;
            texts.push_back(refused.err);
        }
    }
    for (const std::string& text : texts) EXPECT_THAT(testing::lines_wider_than(text), ::testing::IsEmpty()) << text;
}

// A CZMODEL.DAT that names no model stops what works with the collection,
// never the help.
TEST(CommandLine, AModelFileThatNamesNoModelStopsTheVerbsButNotTheHelp) {
    testing::TempDir dir;
    // The file ends with a newline, but the message below quotes the name as 'cz9' without it.
    testing::put_file("CZMODEL.DAT", {'c', 'z', '9', '\n'});
    for (const std::vector<std::string>& args : {std::vector<std::string>{"help"}, {"help", "list"}, {"--help"}, {"--version"}})
        EXPECT_EQ(printed_by(args).status, exit_status::done) << args[0];
    const Printed list = printed_by({"list"});
    EXPECT_EQ(list.status, exit_status::failed);
    EXPECT_THAT(list.err, ::testing::StartsWith("czlib list: CZMODEL.DAT: holds 'cz9', which names no model"));
    // Naming a valid instrument on the command line does not get past the bad file: the verb still
    // fails.
    EXPECT_EQ(printed_by({"--instrument=cz101", "list"}).status, exit_status::failed);
    // The bytes are compared after all the runs, so neither the failed verbs nor --instrument may
    // have rewritten the file.
    EXPECT_EQ(testing::file_bytes("CZMODEL.DAT"), (std::vector<std::uint8_t>{'c', 'z', '9', '\n'}));
}

TEST(CommandLine, AUsageErrorEndsWithTheShortFormsAndWhereHelpIs) {
    std::ostringstream captured;
    std::streambuf* previous = std::cerr.rdbuf(captured.rdbuf());
    const int status = run_program({"--frobnicate"});
    std::cerr.rdbuf(previous);
    EXPECT_EQ(status, exit_status::usage_error);
    // The option stands where no verb was given, so czlib reports it under its own name, followed
    // by the hint and nothing else.
    EXPECT_EQ(captured.str(), "czlib: unknown option '--frobnicate'\n" + usage_hint());
    EXPECT_THAT(usage_hint(), ::testing::HasSubstr("Try 'czlib --help' for more information.\n"));
}

}  // namespace
}  // namespace czlib
