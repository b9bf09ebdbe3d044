// The browse model without a screen: where the keys take the cursor, which
// tone goes out once it rests, and what the status line says.

#include "commands/browse_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "commands/browse_keys.h"
#include "store/patch_bank.h"
#include "store/patch_files.h"

namespace czlib::testing {
namespace {

using namespace std::chrono_literals;

constexpr BrowseTiming timing{};

std::vector<Tone> numbered_records(int count) {
    std::vector<Tone> records;
    for (int n = 1; n <= count; ++n) records.push_back(numbered_tone(n));
    return records;
}

// A model over records 1-70 (or `records`), driven on a clock that moves 1 ms a key.
struct Browse {
    explicit Browse(std::size_t first = 0, std::vector<Tone> records = numbered_records(70))
        : model(std::move(records), first, timing, now) {}

    void keys(const Keys& keys) {
        for (int code : keys.codes) {
            now += 1ms;
            EXPECT_EQ(model.press(Key{code}, now), BrowseRequest::none) << code;
        }
    }
    // The record number (from 1) heard once the keys have rested; 0 for none.
    int heard_after_rest() {
        std::optional<DueAudition> due = model.take_due(now + timing.rest);
        if (!due) return 0;
        EXPECT_EQ(due->tone, model.records()[due->record]);
        model.heard("the CZ-1's edit buffer");
        return static_cast<int>(due->record) + 1;
    }

    Clock::time_point now{};
    BrowseModel model;
};

struct RestCase {
    const char* what;
    Keys keys;
    std::size_t first;
    int heard;
};

class BrowseRest : public ::testing::TestWithParam<RestCase> {};

TEST_P(BrowseRest, SendsOnlyTheToneTheCursorComesToRestOn) {
    const RestCase& c = GetParam();
    Browse browse(c.first);
    EXPECT_EQ(browse.model.take_due(browse.now + timing.rest - 1ms), std::nullopt) << "not before the rest";
    browse.keys(c.keys);
    EXPECT_EQ(browse.heard_after_rest(), c.heard);
    EXPECT_EQ(browse.heard_after_rest(), 0) << "once";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, BrowseRest,
    ::testing::Values(RestCase{"nothing pressed", Keys{}, 0, 1},
                      RestCase{"opened at bank 2", Keys{}, 64, 65},
                      RestCase{"a held arrow key", Keys{}.press(Key::down, 30).press(Key::up, 5), 0, 26},
                      RestCase{"page down", Keys{}.press(Key::page_down), 0, 21},
                      RestCase{"page down past the end", Keys{}.press(Key::page_down, 5), 0, 70},
                      RestCase{"page up past the start", Keys{}.press(Key::page_up), 64, 45},
                      RestCase{"end", Keys{}.press(Key::end), 0, 70},
                      RestCase{"home", Keys{}.press(Key::end).press(Key::home), 0, 1},
                      RestCase{"up at the top", Keys{}.press(Key::up), 0, 1},
                      RestCase{"type-ahead", Keys{}.type("tone 7"), 0, 7},
                      RestCase{"type-ahead on", Keys{}.type("TONE 70"), 0, 70},
                      RestCase{"type-ahead finding nothing", Keys{}.type("X"), 0, 1}),
    [](const auto& info) {
        std::string name = info.param.what;
        std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        return name;
    });

TEST(BrowseModel, SearchGoesToTheNextNameHoldingTheTextAndNothingTypedSearchesAgain) {
    struct Case {
        std::vector<std::string> typed;  // one search each
        int heard;
        const char* says;
        const char* last_search;
    };
    for (const Case& c : {Case{{"E 66"}, 66, "Found 'E 66' in record 66.", "E 66"},
                          Case{{"e 6", ""}, 60, "Found 'E 6' in record 60.", "E 6"},
                          Case{{"nowhere"}, 1, "No name holds 'NOWHERE'.", "NOWHERE"}}) {
        SCOPED_TRACE(c.typed.front());
        Browse browse;
        for (const std::string& typed : c.typed) browse.model.search(typed, browse.now += 1ms);
        EXPECT_EQ(browse.model.status(), c.says);
        EXPECT_EQ(browse.model.last_search(), c.last_search);
        EXPECT_EQ(browse.heard_after_rest(), c.heard);
    }
}

TEST(BrowseModel, TheListKeepsTheCursorInSight) {
    Browse browse(64);
    EXPECT_EQ(browse.model.top(), 60u) << "opened on the page that holds record 65";
    browse.keys(Keys{}.press(Key::up, 5));
    EXPECT_EQ(browse.model.cursor(), 59u);
    EXPECT_EQ(browse.model.top(), 59u) << "up past the first row scrolls by one";
    Browse from_the_top;
    from_the_top.keys(Keys{}.press(Key::down, 20));
    EXPECT_EQ(from_the_top.model.top(), 1u) << "down past the last row scrolls by one";
    from_the_top.keys(Keys{}.press(Key::end));
    EXPECT_EQ(from_the_top.model.top(), 50u) << "the last record on the last row";
}

// A taller window shows more rows: the list opens on its page, pages by as
// many and keeps the cursor in sight when the window changes size.
TEST(BrowseModel, AListOfMoreRowsPagesByThemAndKeepsTheCursorInSight) {
    Clock::time_point now{};
    BrowseModel model(numbered_records(130), 64, timing, now, 38);
    EXPECT_EQ(model.rows(), 38u);
    EXPECT_EQ(model.top(), 38u) << "opened on the page of 38 that holds record 65";
    model.press(Key{Key::page_down}, now += 1ms);
    EXPECT_EQ(model.cursor(), 102u);
    EXPECT_EQ(model.top(), 65u);
    model.show_rows(20);
    EXPECT_EQ(model.top(), 83u) << "fewer rows: the cursor on the last";
    model.show_rows(38);
    EXPECT_EQ(model.top(), 83u) << "more rows: the list stays where it was";
    model.press(Key{Key::page_up}, now += 1ms);
    EXPECT_EQ(model.cursor(), 64u);
    EXPECT_EQ(model.top(), 64u);
    EXPECT_EQ(browse_list_rows_in(24), browse_list_rows);
    EXPECT_EQ(browse_list_rows_in(25), browse_list_rows);
    EXPECT_EQ(browse_list_rows_in(43), 38u);
}

TEST(BrowseModel, EachRestSendsOnceAndEmptiedSlotsAreNotSent) {
    std::vector<Tone> records = numbered_records(70);
    records[4].fill(0);  // record 5 emptied
    ASSERT_TRUE(is_emptied_slot(records[4]));
    {
        Browse browse(0, records);
        browse.keys(Keys{}.press(Key::down, 2));
        EXPECT_EQ(browse.heard_after_rest(), 3);
        browse.keys(Keys{}.press(Key::down, 3));
        EXPECT_EQ(browse.heard_after_rest(), 6);
    }
    Browse browse(0, records);
    browse.keys(Keys{}.press(Key::down, 2));
    EXPECT_EQ(browse.heard_after_rest(), 3);
    browse.keys(Keys{}.press(Key::down, 2));
    EXPECT_EQ(browse.heard_after_rest(), 0) << "resting on the emptied slot, record 5, sends nothing";
    EXPECT_EQ(browse.model.wake_at(), std::nullopt) << "and waits for keys";
    EXPECT_EQ(browse.model.press(Key{Key::enter}, browse.now), BrowseRequest::none);
    EXPECT_EQ(browse.model.status(), "Record 5 is an emptied slot: nothing to store.");
}

TEST(BrowseModel, AToneNotHeardIsNotTriedAgainUntilTheCursorMoves) {
    Browse browse;
    std::optional<DueAudition> due = browse.model.take_due(browse.now + timing.rest);
    ASSERT_TRUE(due);
    EXPECT_EQ(browse.model.status(), "Sending record 1 (TONE 1) to the edit buffer...");
    browse.model.not_heard("No answer from the CZ-1 within 2 seconds.\nCheck the cables.");
    EXPECT_EQ(browse.model.status(), "Not heard: No answer from the CZ-1 within 2 seconds.");
    EXPECT_EQ(browse.model.in_edit_buffer(), std::nullopt);
    EXPECT_EQ(browse.model.take_due(browse.now + 1s), std::nullopt);
    browse.keys(Keys{}.press(Key::down));
    EXPECT_EQ(browse.heard_after_rest(), 2);
    EXPECT_EQ(browse.model.in_edit_buffer(), 1u);
    EXPECT_EQ(browse.model.status(), "Playing record 2 (TONE 2) in the CZ-1's edit buffer.");
}

TEST(BrowseModel, EnterSlashAndQAreTheCallers) {
    Browse browse;
    EXPECT_EQ(browse.model.press(Key{Key::enter}, browse.now), BrowseRequest::store);
    EXPECT_EQ(browse.model.press(Key{'/'}, browse.now), BrowseRequest::search);
    EXPECT_EQ(browse.model.press(Key{'q'}, browse.now), BrowseRequest::leave);
    EXPECT_EQ(browse.model.press(Key{'Q'}, browse.now), BrowseRequest::leave);
}

}  // namespace
}  // namespace czlib::testing
