#include "core/screen_buffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace czlib {
namespace {

// The row a window of 24 rows leaves out: a blank one, row 23 first so that
// the prompt band moves up whole; on a full screen the title, never the
// prompt area's last row.
TEST(ScreenBuffer, AWindowOneRowShortLeavesOutABlankRowNearestAboveThePromptBand) {
    struct Case {
        std::vector<int> written;  // the rows that hold text
        int left_out;
    };
    const Case cases[] = {
        {{}, 23},
        {{1, 7, 18, 24, 25}, 23},
        {{1, 2, 3, 20, 21, 22, 23, 25}, 19},
        {{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 25}, 1},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 25}, 24},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}, 25},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25}, 1},
    };
    for (const Case& c : cases) {
        ScreenBuffer cells;
        for (int row : c.written) {
            cells.move_to(1, row);
            cells.print("x");
        }
        EXPECT_EQ(row_left_out(cells), c.left_out) << c.written.size() << " rows written";
    }
}

}  // namespace
}  // namespace czlib
