// browse and edit on a model without an edit buffer: nothing goes to its
// 0x60, which is a memory, unless the user gives up a memory for the
// audition and says yes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "commands/verb_fixture.h"
#include "link/link_fixture.h"
#include "core/exit_status.h"
#include "params/cz101_tone.h"
#include "store/names_file.h"
#include "store/patch_files.h"
#include "support/scripted_keys.h"

namespace czlib::testing {
namespace {

using ::testing::HasSubstr;

struct AuditionVerbs : Verbs {
    AuditionVerbs() {
        model = cz::Model::cz230s;
        put_file(patch_file, bank_file_bytes(3));
        const NameTable blank{};
        put_file(names_file, Bytes(blank.begin(), blank.end()));
    }
    // Runs `line` with the answer `typed` ahead and `keys` pressed once the
    // verb sits waiting, after a browse has auditioned the tone the cursor rests on.
    int run_pressing(const std::vector<std::string>& line, std::string_view typed, std::string_view keys,
                     bool on_a_terminal = false) {
        prepare = [=, this](TestSurroundings& s) {
            s.input_terminal = on_a_terminal;
            s.sound_found = sound_found;
            s.keyboard = &patient;
            patient.let_short_waits_pass();  // the cursor comes to rest
            patient.type(typed);
            patient.press_when_idle(keys);
            user_96 = s.cz1.memory(0x60);
            user_97 = s.cz1.memory(0x61);
        };
        return run(line);
    }
    std::string screen() const { return surroundings->screen_keyboard.text(); }

    ScriptedKeys patient{1000};
    bool sound_found = false;  // this computer has a sound output
    Tone user_96{}, user_97{};
};

TEST_F(AuditionVerbs, BrowseAndEditSayTheCz230sHasNoEditBufferAndSendNothing) {
    for (const std::vector<std::string>& line : {std::vector<std::string>{"browse", "--audition=instrument"},
                                                 std::vector<std::string>{"edit", "2", "--audition=instrument"}}) {
        SCOPED_TRACE(line.front());
        EXPECT_EQ(run_pressing(line, "", "q"), exit_status::done) << err();
        EXPECT_THAT(screen(), HasSubstr("The CZ-230S has no edit buffer: nothing heard; --audition-memory=N plays in N"));
        EXPECT_EQ(surroundings->cz1.memory(0x60), user_96);
        EXPECT_EQ(surroundings->cz1.counts().uploads, 0);
        EXPECT_TRUE(surroundings->sim.record().sent.empty());
    }
}

// Here the tones play on this computer, and no memory is touched.
TEST_F(AuditionVerbs, BrowseAndEditPlayHereWithoutAMemoryGivenUp) {
    for (const std::vector<std::string>& line : {std::vector<std::string>{"browse"}, std::vector<std::string>{"edit", "2"}}) {
        SCOPED_TRACE(line.front());
        sound_found = true;
        EXPECT_EQ(run_pressing(line, "", "q"), exit_status::done) << err();
        // Said once, until browse says what plays.
        EXPECT_THAT(screen(), HasSubstr(line.front() == "browse" ? "Playing record 1 (TONE 1) in this computer's sound output."
                                                                 : "The CZ-230S has no edit buffer: the tones play on this computer"));
        EXPECT_EQ(surroundings->sound.heard().opened, std::vector<std::string>{"default at 40000"});
        EXPECT_EQ(surroundings->cz1.memory(0x60), user_96);
        EXPECT_EQ(surroundings->cz1.counts().uploads, 0);
    }
}

TEST_F(AuditionVerbs, BrowseAuditionsInTheMemoryGivenOnceTheUserSaysYes) {
    EXPECT_EQ(run_pressing({"browse", "--audition-memory=97"}, "y", "q"), exit_status::done) << err();
    const cz::Cz101Tone first = cz::cz101_converted(numbered_tone(1));
    const Tone& heard = surroundings->cz1.memory(0x61);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), heard.begin())) << "the tone the cursor rested on";
    EXPECT_EQ(surroundings->cz1.memory(0x60), user_96);
    NameTable names{};
    load_names(names);
    EXPECT_EQ(entry_text(names, 1), tone_name_text(numbered_tone(1)));
}

TEST_F(AuditionVerbs, ANoKeepsTheMemoryAndNothingIsHeard) {
    EXPECT_EQ(run_pressing({"browse", "--audition-memory=97"}, "n", "q"), exit_status::done) << err();
    EXPECT_THAT(screen(), HasSubstr("Nothing heard: memory 97 of the CZ-230S is kept as it is"));
    EXPECT_EQ(surroundings->cz1.memory(0x61), user_97);
    EXPECT_EQ(surroundings->cz1.counts().uploads, 0);
}

TEST_F(AuditionVerbs, AnAuditionMemoryTheModelDoesNotWriteIsRefusedBeforeAnything) {
    EXPECT_EQ(run({"browse", "--audition-memory=P5"}), exit_status::failed);
    EXPECT_EQ(err(),
              "czlib browse: --audition-memory: preset P5 of the CZ-230S is only read from;\naudition in memories 96 to 99\n");
    EXPECT_TRUE(surroundings->sim.record().sent.empty());
}

TEST_F(AuditionVerbs, BrowseStoresIntoAMemoryAsTheModelsPanelNumbersIt) {
    model = cz::Model::cz101;
    EXPECT_EQ(run_pressing({"browse", "--no-keep"}, "\nP3\n16\ny", "q"), exit_status::done) << err();
    const cz::Cz101Tone tone = cz::cz101_converted(numbered_tone(1));
    EXPECT_TRUE(std::equal(tone.begin(), tone.end(), surroundings->cz1.memory(0x2F).begin()));
    NameTable names{};
    load_names(names);
    EXPECT_EQ(entry_text(names, 15), tone_name_text(numbered_tone(1)));
    EXPECT_EQ(surroundings->cz1.counts().uploads, 2) << "the store, and the audition into the edit buffer";
}

TEST_F(AuditionVerbs, SendToBeHeardIsRefusedOnTheCz230sAndNothingReaches0x60) {
    for (const std::vector<std::string>& line :
         {std::vector<std::string>{"send", "2"}, std::vector<std::string>{"send", "--audition", "2"},
          std::vector<std::string>{"send", "--audition-memory=97", "2"}}) {
        SCOPED_TRACE(line[1]);
        EXPECT_EQ(run_pressing(line, "y", ""), exit_status::failed) << "no terminal to ask on";
        EXPECT_THAT(err(), HasSubstr("nothing was sent"));
        EXPECT_EQ(surroundings->cz1.memory(0x60), user_96);
        EXPECT_TRUE(surroundings->sim.record().sent.empty());
    }
    EXPECT_EQ(run({"send", "--audition", "2", "97"}), exit_status::usage_error);
}

TEST_F(AuditionVerbs, SendAuditionsInTheMemoryGivenAfterAYesOnTheTerminal) {
    struct Case {
        std::string typed;
        bool sent;
    };
    for (const Case& c : {Case{"y", true}, Case{"n", false}}) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(run_pressing({"send", "--audition-memory=97", "2"}, c.typed, "", true), exit_status::done) << err();
        EXPECT_THAT(err(), HasSubstr("Audition in memory 97 of the CZ-230S, overwriting the tone there? (Y/N) " + c.typed));
        EXPECT_EQ(surroundings->cz1.memory(0x60), user_96);
        const cz::Cz101Tone tone = cz::cz101_converted(numbered_tone(2));
        EXPECT_EQ(std::equal(tone.begin(), tone.end(), surroundings->cz1.memory(0x61).begin()), c.sent);
        EXPECT_EQ(surroundings->cz1.counts().uploads, c.sent ? 1 : 0);
        EXPECT_THAT(out(), HasSubstr(c.sent ? "sent to the CZ-230S's memory 97" : "Nothing was sent."));
    }
}

}  // namespace
}  // namespace czlib::testing
