#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <variant>

#include "core/errors.h"

namespace czlib {
namespace {

// The request, or the message of the usage error raised.
std::variant<StartupRequest, std::string> startup(std::vector<std::string> args) {
    try {
        return interpret_startup_arguments(parse_command_line(args).arguments);
    } catch (const UsageError& failure) {
        return std::string(failure.what());
    }
}

TEST(StartupArguments, TheDosForms) {
    struct Case {
        std::vector<std::string> args;
        std::optional<std::int16_t> channel;
        bool scan;
    };
    for (const Case& c : {Case{{}, std::nullopt, false}, Case{{"/load"}, std::nullopt, true},
                          Case{{"/LOAD"}, std::nullopt, true}, Case{{"5", "/LOAD"}, 4, true}, Case{{"11"}, 10, false},
                          Case{{"16"}, 15, false}, Case{{"1"}, 0, false}, Case{{"3", "other"}, 2, false},
                          Case{{"--midi=sim", "7", "/Load"}, 6, true}, Case{{"2", "--midi=hw:1,0"}, 1, false}}) {
        auto result = startup(c.args);
        ASSERT_TRUE(std::holds_alternative<StartupRequest>(result)) << std::get<std::string>(result);
        const auto& request = std::get<StartupRequest>(result);
        EXPECT_EQ(request.channel, c.channel);
        EXPECT_EQ(request.scan_names, c.scan);
    }
}

TEST(StartupArguments, RefusesAChannelThatIsNotOneToSixteen) {
    for (std::vector<std::string> args : {std::vector<std::string>{"0"}, {"17"}, {"abc"}, {"-1"}, {"5x"}, {""},
                                          {"/load", "5"}, {"+3"}, {"007"}}) {
        auto result = startup(args);
        ASSERT_TRUE(std::holds_alternative<std::string>(result)) << args[0];
        EXPECT_NE(std::get<std::string>(result).find("1 to 16"), std::string::npos);
    }
}

TEST(CommandLine, OwnOptionsStandAnywhere) {
    CommandLine line = parse_command_line({"--list-midi", "4", "--midi=/dev/midi1", "--help", "--version"});
    EXPECT_EQ(line.midi_port, "/dev/midi1");
    EXPECT_TRUE(line.list_midi && line.help && line.version);
    EXPECT_EQ(line.arguments, std::vector<std::string>{"4"});
}

TEST(CommandLine, RefusesUnknownOptions) {
    for (std::vector<std::string> args : {std::vector<std::string>{"--frobnicate"}, {"4", "--midi"}, {"--midi="}}) {
        EXPECT_THROW(parse_command_line(args), UsageError) << args.back();
    }
}

}  // namespace
}  // namespace czlib
