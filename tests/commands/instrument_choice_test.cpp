/*
 * Checks how a run settles which instrument model a collection is for: the model given for the
 * run, else the one the model file names, else the CZ-1. The fixture runs whole verbs in a
 * temporary directory with a scripted answer, then compares exit status, output and file bytes.
 * Runs share nothing but the files on disk, so a model seen in a later run must have come from the
 * model file. Choosing another model while the name table holds names needs consent, and the tests
 * follow each answer through to what was cleared or kept. The last two tests call the text
 * replacement and the on-screen question directly.
 */
#include "commands/instrument_choice.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "commands/verb_fixture.h"
#include "core/exit_status.h"
#include "store/model_file.h"
#include "store/names_file.h"
#include "support/failing_steps.h"
#include "support/line_width.h"
#include "support/other_czlib.h"
#include "support/screen_console.h"
#include "support/temp_dir.h"

namespace czlib {
namespace {

using ::testing::HasSubstr;
using testing::file_bytes;
using testing::put_file;
using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// Verb surroundings with a terminal that answers the question with `answer`.
struct AskingSurroundings : testing::TestSurroundings {
    AskingSurroundings() : TestSurroundings(1) {}
    bool input_is_terminal() override { return terminal; }
    // Counts each call, so a test can tell a question that was answered from one that was never
    // put.
    Key terminal_answer() override {
        ++asked;
        return {answer};
    }
    bool terminal = false;
    int answer = 0;
    int asked = 0;
};

// How a run is asked, if it is.
enum class Answer { no_terminal, yes, no, clear_names_given };

// Each call of run() replaces the surroundings, so out(), err() and instrument() speak of the
// latest run only and must not be called before the first one, while the pointer is still null.
struct InstrumentChoice : ::testing::Test {
    // Runs `words` with --instrument=`given` (none: without it).
    int run(const std::vector<std::string>& words, std::optional<cz::Model> given, Answer answer = Answer::no_terminal) {
        // New surroundings for every run clear the captured text, the count of questions and the
        // instrument in use. The directory stays, so successive runs act on the same collection.
        surroundings = std::make_unique<AskingSurroundings>();
        surroundings->chosen_instrument = given;
        // Only a yes or a no comes with a terminal. With clear_names_given there is none, so such
        // a run can succeed only by not asking.
        surroundings->terminal = answer == Answer::yes || answer == Answer::no;
        surroundings->answer = answer == Answer::yes ? 'y' : 'n';
        surroundings->clear_names = answer == Answer::clear_names_given;
        // Kept short so that a run that finds the lock held gives up quickly instead of stalling
        // the test.
        surroundings->lock_wait_time = std::chrono::milliseconds(200);
        return run_verb(words, *surroundings);
    }
    std::string out() const { return surroundings->out_text.str(); }
    std::string err() const { return surroundings->err_text.str(); }
    cz::Model instrument() const { return surroundings->instrument; }

    // Every file of the collection a change of model may not touch, and the ones it may.
    std::map<std::string, Bytes> collection() const {
        std::map<std::string, Bytes> files;
        // The directory is listed in no fixed order; the map sorts by file name, so two snapshots
        // compare equal whenever names and bytes do. The lock file is left out because its
        // presence says nothing about a change to the collection.
        for (const auto& entry : std::filesystem::directory_iterator("."))
            if (entry.path().filename() != "CZLIB.LCK") files[entry.path().filename()] = file_bytes(entry.path());
        return files;
    }
    void fill_collection(const Bytes& names) {
        put_file("CZPATCH.DAT", Bytes(3 * tone_size, 0x11));
        put_file("CZPBAK.DAT", Bytes(tone_size, 0x22));
        put_file("CZPATCH.LIB", Bytes(128, 0x01));
        put_file("CZMIDICH.DAT", {'\r', '\n'});
        put_file("CZPATCH.NAM", names);
    }

    // Declared before the surroundings, so it is made before them and destroyed after them. The
    // relative file names used throughout depend on it.
    testing::TempDir directory;
    std::unique_ptr<AskingSurroundings> surroundings;
};

Bytes named_table() {
    Bytes names(1024, ' ');
    const std::string name = "WARM BRASS";
    // An entry is 16 bytes, so the 1,024-byte table has 64 of them and this name starts at byte 5
    // * 16 = 80. One entry that is not blank is enough for the table to count as holding names.
    std::copy(name.begin(), name.end(), names.begin() + 5 * 16);
    return names;
}

TEST_F(InstrumentChoice, AModelGivenOnceIsKeptForTheCollectionAndUsedWithoutIt) {
    // A blank table, so that going from the CZ-1 to the CZ-101 has no names to clear and raises no
    // question.
    fill_collection(Bytes(1024, ' '));
    const auto before = collection();
    ASSERT_EQ(run({"list"}, cz::Model::cz101), exit_status::done) << err();
    EXPECT_EQ(instrument(), cz::Model::cz101);
    EXPECT_EQ(file_bytes(model_file), bytes_of("cz101\n"));
    auto after = collection();
    // The model file is the one permitted difference; with it taken out, the rest must match the
    // earlier snapshot exactly.
    after.erase(model_file);
    EXPECT_EQ(after, before) << "CZMIDICH.DAT and every other file keep their bytes";

    // No model is given here and each run starts with fresh surroundings, so the CZ-101 can only
    // have been read from the file.
    for (const char* verb : {"list", "names", "duplicates"}) {
        ASSERT_EQ(run({verb}, std::nullopt), exit_status::done) << err();
        EXPECT_EQ(instrument(), cz::Model::cz101) << verb;
    }
    EXPECT_EQ(file_bytes(model_file), bytes_of("cz101\n"));
}

TEST_F(InstrumentChoice, TheFileIsWrittenOnlyWhenTheGivenModelIsNotTheOneItNames) {
    // Without the file and without --instrument, nothing is written: the CZ-1, as always.
    ASSERT_EQ(run({"list"}, std::nullopt), exit_status::done);
    EXPECT_EQ(instrument(), cz::Model::cz1);
    EXPECT_FALSE(std::filesystem::exists(model_file));
    // A first CZ-1 given explicitly is kept.
    ASSERT_EQ(run({"list"}, cz::Model::cz1), exit_status::done);
    EXPECT_EQ(file_bytes(model_file), bytes_of("cz1\n"));
    // The same model given again leaves the file as it is, written by hand or not.
    put_file(model_file, bytes_of("cz5000\r\n"));
    ASSERT_EQ(run({"list"}, cz::Model::cz5000), exit_status::done);
    // The bytes show whether a write took place: the verbs end the line with \n alone, so a
    // surviving \r\n means the file was left as it was.
    EXPECT_EQ(file_bytes(model_file), bytes_of("cz5000\r\n"));
    EXPECT_EQ(instrument(), cz::Model::cz5000);
    // A different model does replace the file. There is no name table in this directory, so
    // nothing is asked first.
    ASSERT_EQ(run({"list"}, cz::Model::cz230s), exit_status::done);
    EXPECT_EQ(file_bytes(model_file), bytes_of("cz230s\n"));
}

TEST_F(InstrumentChoice, AModelFileThatNamesNoModelEndsTheVerbNamingWhatItHolds) {
    put_file(model_file, bytes_of("cz-5000\n"));
    // Run without a model and with one: giving a valid model does not get past a file that names
    // none, nor does it overwrite that file.
    for (std::optional<cz::Model> given : {std::optional<cz::Model>{}, std::optional<cz::Model>{cz::Model::cz101}}) {
        EXPECT_EQ(run({"names"}, given), exit_status::failed);
        EXPECT_THAT(err(), HasSubstr("czlib names: CZMODEL.DAT: holds 'cz-5000', which names no model"));
        EXPECT_EQ(out(), "") << "the verb does not run";
        EXPECT_EQ(file_bytes(model_file), bytes_of("cz-5000\n"));
    }
}

// A name table filled from another model: the question comes first, and only
// a yes clears the table and changes the model.
TEST_F(InstrumentChoice, ChangingTheModelOfANamedCollectionAsksFirst) {
    struct Case {
        Answer answer;
        int status;
        bool changed;
        std::string said;
    };
    const Case cases[] = {
        {Answer::yes, exit_status::done, true,
         "czlib list: CZPATCH.NAM holds names from the CZ-1; choosing the CZ-101 for this\n"
         "collection clears all 64 of them.\nClear them and choose the CZ-101? (y/N) y\n"},
        {Answer::no, exit_status::failed, false,
         "czlib list: CZPATCH.NAM holds names from the CZ-1; choosing the CZ-101 for this\n"
         "collection clears all 64 of them.\nClear them and choose the CZ-101? (y/N) n\n"
         "czlib list: the collection keeps the CZ-1 and its names in CZPATCH.NAM; nothing\nwas changed\n"},
        {Answer::no_terminal, exit_status::failed, false,
         "czlib list: CZPATCH.NAM holds names from the CZ-1, which choosing the CZ-101\nclears; nothing was changed: "
         "answer on a terminal, or give --clear-names with\n--instrument=cz101 to clear them unasked\n"},
        {Answer::clear_names_given, exit_status::done, true, ""},
    };
    for (const Case& c : cases) {
        // Without a model file the collection counts as a CZ-1's, so every case starts from the
        // same model whatever the previous one wrote.
        std::filesystem::remove(model_file);
        fill_collection(named_table());
        // Replaces the three records from fill_collection with two, before the snapshot is taken.
        put_file("CZPATCH.DAT", Bytes(2 * tone_size, 0x11));
        const auto before = collection();
        EXPECT_EQ(run({"list"}, cz::Model::cz101, c.answer), c.status) << err();
        EXPECT_EQ(err(), c.said);
        // Exactly one question when there is a terminal, and none when the run was refused for
        // lack of one or told beforehand to clear the names.
        EXPECT_EQ(surroundings->asked, c.answer == Answer::yes || c.answer == Answer::no ? 1 : 0);
        auto after = collection();
        if (c.changed) {
            EXPECT_EQ(after[model_file], bytes_of("cz101\n"));
            EXPECT_EQ(after[names_file], Bytes(1024, ' ')) << "all 64 entries blank";
            EXPECT_EQ(instrument(), cz::Model::cz101);
            EXPECT_THAT(out(), HasSubstr("    2")) << "the verb ran";
            after.erase(model_file);
            // The two permitted changes have been checked above, so they are undone in the copy:
            // the model file is dropped and the old names put back. The comparison after the
            // branches then covers all the other files, and in the unchanged cases the whole
            // collection.
            after[names_file] = before.at(names_file);
        } else {
            EXPECT_EQ(instrument(), cz::Model::cz1);
            EXPECT_EQ(out(), "") << "the verb does not run";
        }
        EXPECT_EQ(after, before);
    }
}

// The names were cleared before the model could not be written: the failure says so.
TEST_F(InstrumentChoice, AModelFileThatCannotBeWrittenAfterTheNamesWereClearedSaysTheyWere) {
    fill_collection(named_table());
    // Only writing the model file fails, with a full disk as the error; clearing the name table
    // goes through the same steps unhindered.
    testing::FailingSteps unwritable(FileStep::write, model_file, ENOSPC);
    // Set up by hand, because run() would make new surroundings and lose the failing steps.
    surroundings = std::make_unique<AskingSurroundings>();
    surroundings->chosen_instrument = cz::Model::cz101;
    surroundings->clear_names = true;
    surroundings->steps = &unwritable;
    EXPECT_EQ(run_verb(std::vector<std::string>{"list"}, *surroundings), exit_status::failed);
    // The cleared table is not restored when the later write fails, which is why the message has
    // to mention it.
    EXPECT_EQ(file_bytes(names_file), Bytes(1024, ' '));
    EXPECT_FALSE(std::filesystem::exists(model_file));
    // The report is wrapped to the line width, so its lines are joined before looking for a
    // sentence that spans them.
    EXPECT_THAT(testing::joined_lines(err()),
                HasSubstr("czlib list: CZPATCH.NAM was cleared for the CZ-101, but CZMODEL.DAT: cannot write: No space left on device"));
    EXPECT_EQ(out(), "");
}

TEST_F(InstrumentChoice, OnlyAChangeOfModelWithNamesInTheTableAsks) {
    struct Case {
        std::optional<std::string> stored;
        Bytes names;
        cz::Model given;
        std::optional<std::string> asked_from;  // none: not asked
    };
    // A table of zero bytes counts as empty, just like one of spaces.
    Bytes zeros(1024, 0);
    // 160 bytes are 10 entries of 16, all filled.
    Bytes short_table(160, 'A');  // a file shorter than the table: its names count
    const Case cases[] = {
        {std::nullopt, Bytes(1024, ' '), cz::Model::cz101, std::nullopt},
        {std::nullopt, zeros, cz::Model::cz101, std::nullopt},
        {std::nullopt, {}, cz::Model::cz101, std::nullopt},
        {std::nullopt, named_table(), cz::Model::cz1, std::nullopt},  // the CZ-1 it was
        {"cz101\n", named_table(), cz::Model::cz101, std::nullopt},
        {"cz101\n", named_table(), cz::Model::cz1000, "CZ-101"},
        {"cz5000\n", named_table(), cz::Model::cz1, "CZ-5000"},
        {std::nullopt, short_table, cz::Model::cz230s, "CZ-1"},
    };
    for (const Case& c : cases) {
        // Both files go before each case; a model or table left from the previous one would decide
        // whether this one asks.
        std::filesystem::remove(model_file);
        std::filesystem::remove(names_file);
        if (c.stored) put_file(model_file, bytes_of(*c.stored));
        // Empty bytes stand for a collection with no name table at all, not for a file of length
        // zero.
        if (!c.names.empty()) put_file(names_file, c.names);
        // The answer is yes in every case, so a needless question would not fail the run; the
        // count of questions below is what reveals it.
        EXPECT_EQ(run({"list"}, c.given, Answer::yes), exit_status::done) << err();
        EXPECT_EQ(surroundings->asked, c.asked_from ? 1 : 0) << err();
        if (c.asked_from) {
            EXPECT_THAT(err(), HasSubstr("holds names from the " + *c.asked_from + ";"));
            EXPECT_EQ(file_bytes(names_file), Bytes(1024, ' '));
        } else {
            EXPECT_EQ(file_bytes(names_file), c.names) << "the names stay";
        }
        EXPECT_EQ(instrument(), c.given);
    }
}

// The change is made under the collection's lock: while another czlib holds
// it, the run waits, gives up and leaves both files as they were.
TEST_F(InstrumentChoice, TheChangeWaitsForTheLockAndGivesUpLeavingTheFiles) {
    put_file(names_file, named_table());
    testing::OtherCzlib other([](const CollectionWriter&) {}, 3000);
    // Consent alone is not enough: even with a yes at hand the run fails, because the lock cannot
    // be had within the 200 ms that run() allows.
    EXPECT_EQ(run({"list"}, cz::Model::cz101, Answer::yes), exit_status::failed);
    EXPECT_THAT(err(), HasSubstr("is being changed by another czlib (pid " + std::to_string(other.pid()) + ")"));
    EXPECT_FALSE(std::filesystem::exists(model_file));
    EXPECT_EQ(file_bytes(names_file), named_table());
    // Reading the model needs no lock.
    put_file(model_file, bytes_of("cz3000\n"));
    EXPECT_EQ(run({"list"}, std::nullopt), exit_status::done);
    EXPECT_EQ(instrument(), cz::Model::cz3000);
}

TEST(ForTheModel, NamesTheModelWhereTheCz1IsNamedAndNowhereElse) {
    // CZ-101 and CZ-1000 both begin with the characters CZ-1, so a plain search and replace would
    // turn CZ-101 into CZ-500001. The name must be matched whole, yet still be found before an
    // apostrophe, a full stop or the end of the text, and at each place it occurs.
    const std::pair<const char*, const char*> cases[] = {
        {"1. Get a Patch from the CZ-1.", "1. Get a Patch from the CZ-5000."},
        {"the CZ-1's memories; CZ-1", "the CZ-5000's memories; CZ-5000"},
        {"for the CZ-101 family and the CZ-1000", "for the CZ-101 family and the CZ-1000"},
        {"no model", "no model"},
        {"", ""},
    };
    for (const auto& [text, said] : cases) EXPECT_EQ(for_the_model(text, cz::model_info(cz::Model::cz5000)), said);
    EXPECT_EQ(for_the_model("the CZ-1's", cz::model_info(cz::Model::cz1)), "the CZ-1's");
}

// The menu asks on its screen before it starts; N, Esc or Q keep everything.
TEST(InstrumentChoiceOnTheMenu, AsksOnTheScreenAndClearsOnlyAfterY) {
    // The last entry puts a key that is no answer before the Q; the outcome must still be a no.
    for (const char* keys : {"y", "N", "\033", "xq"}) {
        testing::TempDir dir;
        put_file(names_file, named_table());
        put_file(model_file, bytes_of("cz101\n"));
        ScreenConsole console;
        console.type(keys);
        const auto ask = [&](const NamesQuestion& question) { return ask_on_console(console, question); };
        const auto lock = [](const std::string& file) {
            return lock_collection(file, [](const std::string&) { return false; });
        };
        const bool yes = keys[0] == 'y';
        if (yes) {
            EXPECT_EQ(collection_instrument(cz::Model::cz5000, ask, lock), cz::Model::cz5000);
        } else {
            // A no comes back as a thrown Error, not as a return value. ADD_FAILURE records a
            // failure without throwing, so a call that wrongly returns is reported and not
            // mistaken for the expected refusal.
            try {
                (void)collection_instrument(cz::Model::cz5000, ask, lock);
                ADD_FAILURE() << "a no went on: " << keys;
            } catch (const Error& declined) {
                EXPECT_EQ(std::string(declined.what()), "the collection keeps the CZ-101 and its names in CZPATCH.NAM; nothing was changed");
            }
        }
        EXPECT_EQ(console.row(1), "CZPATCH.NAM holds names from the CZ-101; choosing the CZ-5000 for this");
        EXPECT_EQ(console.row(2), "collection clears all 64 of them.");
        // Only the start of the row is compared, leaving open what follows the question on the
        // screen.
        EXPECT_THAT(console.row(3), ::testing::StartsWith("Clear them and choose the CZ-5000? (Y/N)"));
        EXPECT_EQ(file_bytes(model_file), bytes_of(yes ? "cz5000\n" : "cz101\n"));
        EXPECT_EQ(file_bytes(names_file), yes ? Bytes(1024, ' ') : named_table());
    }
}

}  // namespace
}  // namespace czlib
