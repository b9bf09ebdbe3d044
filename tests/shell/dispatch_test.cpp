#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/errors.h"
#include "link/mpu.h"
#include "shell/menu.h"
#include "sim/sim_cz1.h"
#include "store/patch_bank.h"
#include "store/patch_files.h"
#include "support/probed_sim_mpu.h"
#include "support/screen_console.h"
#include "support/temp_dir.h"
#include "support/full_disk.h"

namespace czlib {
namespace {

using testing::bank_file_bytes;
using testing::file_bytes;
using testing::put_file;

// Whatever a menu choice raises is shown in the prompt area, a key dismisses
// it, and the menu goes on with nothing changed.
TEST(Dispatch, TheMenuShowsEveryFailureAndGoesOn) {
    constexpr std::int16_t deaf_channel = 5;  // the simulated CZ-1 listens on channel 1
    struct Case {
        char choice;
        std::string keys, idle_keys;
        std::int16_t channel;
        bool disk_full;
        std::string row24;  // empty: any message
    };
    const Case cases[] = {
        {'4', "2\nx", "", 0, true, "CZPATCH.DAT: cannot write: File too large; the bank is as it was"},
        {'1', "5\n", "xy", deaf_channel, false, ""},
        {'3', "c1\n", "xy", deaf_channel, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("choice ") + c.choice);
        testing::TempDir dir;
        put_file(patch_file, bank_file_bytes(3));
        std::optional<testing::FullDisk> full;
        if (c.disk_full) full.emplace(100);
        SimCz1 cz1;
        ProbedSimMpu sim(&cz1);
        mpu_reset(sim);
        ScreenConsole console;
        console.type(c.keys);
        console.press_when_idle(c.idle_keys);
        Machine machine{console, sim};
        NameTable names{};
        std::int16_t channel = c.channel;

        if (c.idle_keys.empty()) {
            dispatch_choice(machine, c.choice, channel, names);
        } else {
            // The first idle key cuts the transfer; the one after it was typed
            // ahead for the transfer and is dropped, so the notice waits on.
            EXPECT_THROW(dispatch_choice(machine, c.choice, channel, names), InputEnded);
        }
        if (c.row24.empty())
            EXPECT_NE(console.row(24), "");
        else
            EXPECT_EQ(console.row(24), c.row24);
        EXPECT_EQ(console.row(25), "Press any key to go on.");
        EXPECT_EQ(console.keys_left(), 0u);
        EXPECT_EQ(file_bytes(patch_file), bank_file_bytes(3));
        EXPECT_EQ(names, NameTable{});
    }
}

}  // namespace
}  // namespace czlib
