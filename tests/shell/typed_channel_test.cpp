// A channel is typed in three places: the start-up argument, a verb's
// argument and the menu's choice 9. Each takes what the others take.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "commands/channel_command.h"
#include "commands/verb_fixture.h"
#include "core/errors.h"
#include "core/exit_status.h"
#include "shell/command_line.h"
#include "support/screen_console.h"

namespace czlib {
namespace {

using ::testing::HasSubstr;

// What is typed, and the channel it is taken for; nothing: refused.
struct Typed {
    const char* text;
    std::optional<int> channel;
};

const Typed typed[] = {
    {"1", 1},       {"9", 9},         {"16", 16},         {"011", 11},     {"007", 7},   {"0016", 16},
    {"0", {}},      {"00", {}},       {"17", {}},         {"100", {}},     {"+3", {}},   {" 5", {}},
    {"5 ", {}},     {"5x", {}},       {"", {}},           {"1.0", {}},     {"0x5", {}},  {"99999999999999999999", {}},
};

struct TypedChannel : testing::Verbs {
    // The channel the start-up argument sets.
    std::optional<int> at_start_up(const std::string& text) {
        try {
            StartupRequest request = interpret_startup_arguments(parse_command_line({text}).arguments);
            if (!request.channel) return std::nullopt;
            return request.channel->number();
        } catch (const UsageError& refused) {
            EXPECT_THAT(refused.what(), HasSubstr("the MIDI channel must be a whole number from 1 to 16, not '" + text + "'"));
            return std::nullopt;
        }
    }

    // The channel `pull CHANNEL` pulls from, the simulated CZ-1 listening on the one expected.
    std::optional<int> in_pull(const std::string& text, std::optional<int> expected) {
        const int status = run({"pull", text}, expected.value_or(1));
        if (status == exit_status::usage_error) {
            std::string said = err();
            std::replace(said.begin(), said.end(), '\n', ' ');  // wrapped to the window
            EXPECT_THAT(said, HasSubstr("the MIDI channel must be a whole number from 1 to 16, not '" + text + "'"));
            return std::nullopt;
        }
        EXPECT_EQ(status, exit_status::done) << err();
        for (int channel = 1; channel <= 16; ++channel)
            if (out().find("pulled from the CZ-1 on MIDI channel " + std::to_string(channel) + " ") != std::string::npos) return channel;
        ADD_FAILURE() << out();
        return std::nullopt;
    }

    // The channel choice 9 takes; a refused line is followed by "2".
    std::optional<int> in_menu(const std::string& text) {
        ScreenConsole console;
        console.type_line(text);
        console.type_line("2");
        Channel channel(5);
        change_channel(console, channel);
        if (console.keys_left() != 0) return channel.number();  // the "2" is left: the text was taken
        EXPECT_EQ(channel.number(), 2);
        return std::nullopt;
    }
};

TEST_F(TypedChannel, EveryPlaceTakesTheSameTexts) {
    for (const Typed& t : typed) {
        SCOPED_TRACE(std::string("'") + t.text + "'");
        EXPECT_EQ(at_start_up(t.text), t.channel) << "the start-up argument";
        EXPECT_EQ(in_pull(t.text, t.channel), t.channel) << "pull's argument";
        // Zeros only go back at choice 9, as 0 does at every number prompt: the channel stays 6.
        const bool back = std::string_view(t.text).find_first_not_of('0') == std::string_view::npos && *t.text != '\0';
        EXPECT_EQ(in_menu(t.text), back ? std::optional<int>(6) : t.channel) << "the menu's choice 9";
    }
}

}  // namespace
}  // namespace czlib
