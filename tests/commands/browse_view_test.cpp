// The browse view on the in-memory console: what it shows in 80 x 24, which
// tone its keyboard loop sends once the cursor rests, its search question,
// and storing into a memory.

#include "commands/browse_view.h"
#include "commands/transfer_report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>

#include "commands/browse_keys.h"
#include "commands/command_fixture.h"
#include "link/transfer.h"
#include "store/names_file.h"
#include "store/patch_bank.h"
#include "store/patch_files.h"

namespace czlib::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

struct BrowseView : CommandTest {
    void SetUp() override {
        CommandTest::SetUp();
        put_file(patch_file, bank_file_bytes(70));
    }

    // Runs the view with `first` keys typed ahead; after each tone heard the
    // next set of keys is typed, and q after the last.
    void browse(std::vector<Keys> script, std::uint64_t first = 0) {
        std::deque<Keys> rest(script.begin(), script.end());
        auto type_next = [&] {
            if (rest.empty()) return console.type("q");
            for (int code : rest.front().codes) console.press(code);
            rest.pop_front();
        };
        type_next();
        Audition audition = [&](const Tone& tone) {
            heard.push_back(record_of(tone));
            screens.push_back(console.text());
            if (instrument_silent) {
                TransferCut cut(TransferCut::Cause::no_answer, TransferCut::Way::upload, 0x21, 0x60);
                cut.waited = std::chrono::seconds(2);
                throw cut;
            }
            type_next();
        };
        // No rest to wait for: the keys typed ahead are the held key, and
        // their end is the rest. The rest itself is timed end to end.
        browse_patch_bank(machine, channel, names, first, audition, BrowseTiming{.rest = std::chrono::milliseconds(0)}, {}, {},
                          keep_replaced, here);
    }

    // The record number whose tone this is (numbered tones only).
    static int record_of(const Tone& tone) {
        for (int n = 1; n <= 70; ++n)
            if (numbered_tone(n) == tone) return n;
        return 0;
    }

    std::vector<int> heard;
    std::vector<std::string> screens;  // as each tone was sent
    bool instrument_silent = false;    // every audition is cut short
    bool keep_replaced = true;         // false: --no-keep, and a store asks first
    HereSound here;                    // none: the view is given none
};

TEST_F(BrowseView, ShowsTheBankInTwentyFourRows) {
    browse({Keys{}.press(Key::down, 2)});
    EXPECT_EQ(console.row(1), "CZPATCH.DAT, 70 records: the tone the cursor rests on plays on the CZ-1");
    EXPECT_EQ(console.row(2), " Record  Bank  Name");
    EXPECT_EQ(console.row(3), "      1     1  TONE 1");
    EXPECT_EQ(console.row(5), ">     3     1  TONE 3            < in the edit buffer");
    EXPECT_EQ(console.row(22), "     20     1  TONE 20");
    EXPECT_EQ(console.row(23), "Playing record 3 (TONE 3) in the CZ-1's edit buffer.");
    EXPECT_EQ(console.row(24), "Arrows PgUp PgDn Home End move  A-Z jump  / search  Enter store  q leave");
    EXPECT_EQ(console.row(25), "") << "row 25 stays unused, for a terminal of 24 rows";
    EXPECT_THAT(screens.at(0), HasSubstr("Sending record 3 (TONE 3) to the edit buffer..."));
}

// Every key cuts off the sound of this computer before it is taken, the
// tone under the cursor too: how many tones were heard at each cut.
TEST_F(BrowseView, EveryKeyCutsTheSoundOffAtOnce) {
    std::vector<std::size_t> cut_after;
    here = {[&] { cut_after.push_back(heard.size()); }, true};
    browse({Keys{}.press(Key::down, 2)});
    EXPECT_EQ(heard, std::vector<int>{3});
    EXPECT_EQ(cut_after, (std::vector<std::size_t>{0, 0, 1})) << "the two moves, then q after the tone";
    EXPECT_EQ(console.row(5), ">     3     1  TONE 3") << "played here alone, no record is in the edit buffer";
    EXPECT_EQ(console.row(1), "CZPATCH.DAT, 70 records: the tone the cursor rests on plays on this computer");
}

// A taller window shows more records, the status and help rows below them
// and nothing below those; 24 and 25 rows show the 80 x 24 layout, and a
// wider window changes nothing. The questions are asked on the status and help
// rows wherever they are.
TEST_F(BrowseView, ATallerWindowShowsMoreRecordsWithTheStatusAndHelpRowsBelowThem) {
    struct Case {
        int columns;
        int rows;
        int list_rows;
    };
    for (const Case& c : {Case{80, 24, 20}, Case{80, 25, 20}, Case{132, 25, 20}, Case{80, 26, 21}, Case{80, 30, 25},
                          Case{132, 43, 38}}) {
        SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
        console.set_view_size(c.columns, c.rows);
        browse({Keys{}.press(Key::down, 2)});
        const int status_row = 3 + c.list_rows;
        EXPECT_EQ(console.view_row(5), ">     3     1  TONE 3            < in the edit buffer");
        EXPECT_EQ(console.view_row(status_row - 1), "     " + std::to_string(c.list_rows) + "     1  TONE " +
                                                        std::to_string(c.list_rows));
        EXPECT_EQ(console.view_row(status_row), "Playing record 3 (TONE 3) in the CZ-1's edit buffer.");
        EXPECT_EQ(console.view_row(status_row + 1),
                  "Arrows PgUp PgDn Home End move  A-Z jump  / search  Enter store  q leave");
        for (int row = status_row + 2; row <= c.rows; ++row) EXPECT_EQ(console.view_row(row), "") << row;

        keep_replaced = false;  // the question of a store that keeps nothing
        EXPECT_THROW(browse({Keys{}.press(Key::page_down).press(Key::enter).type("12\n")}), InputEnded);
        keep_replaced = true;
        const std::string paged_to = std::to_string(c.list_rows + 1);
        EXPECT_EQ(console.view_row(status_row - 1), ">    " + paged_to + "     1  TONE " + paged_to)
            << "a page is as many records as the list shows";
        EXPECT_EQ(console.view_row(status_row), "The name table does not know the tone in memory 12 (B4).");
        EXPECT_EQ(console.view_row(status_row + 1), "Overwrite it with record " + paged_to + " (TONE " + paged_to + ")? (Y/N)");
    }
}

// Through the view's keyboard loop and its search question; where each key
// takes the cursor is the model's (browse_model_test).
TEST_F(BrowseView, SendsOnlyTheToneTheCursorComesToRestOn) {
    struct Case {
        const char* what;
        Keys keys;
        std::uint64_t first;
        int heard;
    };
    const Case cases[] = {
        {"nothing pressed", Keys{}, 0, 1},
        {"a held arrow key", Keys{}.press(Key::down, 30).press(Key::up, 5), 0, 26},
        {"type-ahead", Keys{}.type("tone 7"), 0, 7},
        {"search", Keys{}.type("/E 66\n"), 0, 66},
        {"search again", Keys{}.type("/E 6\n/\n"), 0, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        heard.clear();
        browse({c.keys}, c.first);
        EXPECT_THAT(heard, ElementsAre(c.heard));
    }
}

TEST_F(BrowseView, AToneNotHeardIsNotTriedAgainUntilTheCursorMoves) {
    instrument_silent = true;
    EXPECT_THROW(browse({Keys{}}), InputEnded) << "after the failure the view waits for a key";
    EXPECT_THAT(heard, ElementsAre(1));
    EXPECT_EQ(console.row(23), "Not heard: No answer from the CZ-1 within 2 seconds.");
    EXPECT_EQ(console.row(3), ">     1     1  TONE 1") << "not marked as in the edit buffer";
}

TEST_F(BrowseView, EnterAsksWhichMemoryAndNamesWhatItHolds) {
    const std::string held = "WARM BRASS 12   ";
    std::copy(held.begin(), held.end(), name_entry(names, 11).begin());
    keep_replaced = false;  // a store that keeps nothing asks first
    EXPECT_THROW(browse({Keys{}.press(Key::down).press(Key::enter).type("12\n")}), InputEnded);
    EXPECT_EQ(console.row(23), "In memory 12 (B4) now: WARM BRASS 12.");
    EXPECT_EQ(console.row(24), "Overwrite it with record 2 (TONE 2)? (Y/N)");
}

TEST_F(BrowseView, StoringUpdatesTheMemoryAndTheNameTable) {
    struct Case {
        const char* answer;
        bool stored;
        const char* says;
    };
    keep_replaced = false;
    // Heard first, then stored; a key typed ahead would cut the upload short.
    for (const Case& c : {Case{"n", false, "Nothing stored."},
                          Case{"y", true, "Stored into memory 12 (B4); CZPATCH.NAM now names it TONE 2."}}) {
        SCOPED_TRACE(c.answer);
        EXPECT_THROW(browse({Keys{}, Keys{}.press(Key::enter).type("12\n").type(c.answer)}, 1), InputEnded);
        EXPECT_EQ(cz1.memory(11) == numbered_tone(2), c.stored);
        EXPECT_EQ(std::string(name_entry(names, 11).begin(), name_entry(names, 11).end()),
                  c.stored ? tone_name_text(numbered_tone(2)) : std::string(16, '\0'));
        EXPECT_EQ(console.row(23), c.says);
    }
    EXPECT_EQ(cz1.counts().uploads, 1);
    std::vector<std::uint8_t> saved = file_bytes(names_file);
    ASSERT_EQ(saved.size(), 1024u);
    EXPECT_EQ(std::string(saved.begin() + 11 * 16, saved.begin() + 12 * 16), tone_name_text(numbered_tone(2)));
}

// A store keeps what the memory held, unasked; storing the same tone again
// finds it in the bank and keeps nothing more.
TEST_F(BrowseView, AStoreKeepsTheToneItReplacesWithoutAsking) {
    EXPECT_THROW(browse({Keys{}, Keys{}.press(Key::enter).type("12\n")}, 1), InputEnded);
    EXPECT_EQ(cz1.memory(11), numbered_tone(2));
    EXPECT_EQ(console.row(23), "Stored into memory 12 (B4); its tone " + printable_name(SimCz1::generated_tone(11)) +
                                   " is kept as record 71.");
    ASSERT_EQ(record_count(), 71u);
    EXPECT_EQ(read_patch(RecordIndex(70)), SimCz1::generated_tone(11));

    EXPECT_THROW(browse({Keys{}, Keys{}.press(Key::enter).type("12\n")}, 1), InputEnded);
    EXPECT_EQ(console.row(23), "Stored into memory 12 (B4); CZPATCH.NAM now names it TONE 2.");
    EXPECT_EQ(record_count(), 71u) << "the tone the memory held is in the bank";
    EXPECT_EQ(cz1.counts().uploads, 2);
}

}  // namespace
}  // namespace czlib::testing
