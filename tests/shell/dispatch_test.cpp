#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "core/errors.h"
#include "link/mpu.h"
#include "shell/menu.h"
#include "sim/sim_cz1.h"
#include "store/patch_bank.h"
#include "ui/console_routines.h"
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

// A collection of three records beside the simulated CZ-1, the keys typed in
// turn: those typed ahead, then those pressed once the program waits.
struct MenuChoiceRun {
    MenuChoiceRun(const std::string& keys, const std::string& idle_keys) {
        put_file(patch_file, bank_file_bytes(3));
        mpu_reset(sim);
        console.type(keys);
        console.press_when_idle(idle_keys);
    }
    testing::TempDir dir;
    SimCz1 cz1;
    ProbedSimMpu sim{&cz1};
    ScreenConsole console;
    Machine machine{console, sim};
    NameTable names{};
};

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
        MenuChoiceRun run(c.keys, c.idle_keys);
        std::optional<testing::FullDisk> full;
        if (c.disk_full) full.emplace(100);
        auto& [dir, cz1, sim, console, machine, names] = run;
        Channel channel(c.channel);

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

// Each choice that changes something says what, with the record, the memory
// and the tone, in the prompt band when the menu is back.
TEST(Dispatch, EveryChangeIsReported) {
    const Tone second = testing::numbered_tone(2), third = testing::numbered_tone(3);
    struct Case {
        char choice;
        std::string keys, idle_keys;
        std::function<std::string(const SimCz1&)> report;
    };
    const Case cases[] = {
        {'1', "5\n", "4\n", [](const SimCz1& cz1) {
             return "Record 4 now holds " + printable_name(cz1.memory(4)) +
                    " from memory 5 (A5); CZPBAK.DAT holds the bank as it was.";
         }},
        {'2', "2\n7\n", "", [&](const SimCz1&) {
             return "Record 2 (" + printable_name(second) + ") sent to the CZ-1's memory 7 (A7); CZPATCH.NAM names it. Memory 7 (A7) held WIDE   BRASS  07, not in the bank: kept as record 4.";
         }},
        {'4', "2\n", "", [&](const SimCz1&) {
             return "Record 2 (" + printable_name(second) + ") is now an emptied slot; CZPBAK.DAT holds the bank as it was.";
         }},
        {'4', "3\n", "", [&](const SimCz1&) {
             return "Record 3 (" + printable_name(third) +
                    ") was cut off the end of CZPATCH.DAT; CZPBAK.DAT holds the bank as it was.";
         }},
        {'6', "2\n5\n3\n0\n", "", [](const SimCz1&) {
             return std::string("Library 2, memory 5 (A5): record 3; CZPBAK.LIB holds it as it was.");
         }},
        {'7', "1\n1\n", "", [](const SimCz1&) {
             return std::string("Library 1 now holds disk bank 1 (records 1-64); CZPBAK.LIB holds the libraries as they were.");
         }},
        {'8', "", "", [](const SimCz1&) {
             return std::string("The names of the 64 memories were read and stored in CZPATCH.NAM.");
         }},
        {'9', "5\n", "", [](const SimCz1&) { return std::string("The CZ-1's MIDI channel is now 5, stored in CZMIDICH.DAT."); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("choice ") + c.choice + " " + c.keys);
        MenuChoiceRun run(c.keys, c.idle_keys);
        auto& [dir, cz1, sim, console, machine, names] = run;
        Channel channel;
        const std::string report = dispatch_choice(machine, c.choice, channel, names);
        EXPECT_EQ(report, c.report(cz1));
        for (const std::string& line : wrap_text(report, 80)) EXPECT_LE(line.size(), 80u);
        EXPECT_EQ(console.keys_left(), 0u);
    }
}

// The menu shows the report in the prompt band while it waits for the next
// choice, and takes it away once a choice is made.
TEST(Dispatch, TheMenuShowsTheReportUntilTheNextChoice) {
    testing::TempDir dir;
    put_file(patch_file, bank_file_bytes(3));
    SimCz1 cz1;
    ProbedSimMpu sim(&cz1);
    mpu_reset(sim);
    ScreenConsole console;
    console.type("42\n");
    Machine machine{console, sim};
    EXPECT_THROW(run_menu(machine, StartupRequest{}), InputEnded);
    EXPECT_EQ(console.row(18), "Choice:");
    EXPECT_EQ(console.row(24), "Record 2 (" + printable_name(testing::numbered_tone(2)) +
                                   ") is now an emptied slot; CZPBAK.DAT holds the bank as it was.");

    ScreenConsole next;
    next.type("43\n9");
    Machine next_machine{next, sim};
    EXPECT_THROW(run_menu(next_machine, StartupRequest{}), InputEnded);
    EXPECT_NE(next.text().find("Current CZ MIDI channel is channel #1."), std::string::npos);
    EXPECT_EQ(next.row(24), "") << "the report goes once a choice is made";
}

}  // namespace
}  // namespace czlib
