/*
 * Checks how the 1024-byte name table is loaded, saved, rebuilt from a simulated instrument and
 * printed as a list. Tables and files are filled with one letter each, so that after a call every
 * byte shows where it came from: the old table, the old file or the code under test. A scan
 * downloads tones one after another, puts each name into the table and then stores what it read in
 * the names file. The list tests need neither file nor instrument and read the printed result back
 * from the console's screen.
 */
#include "commands/transfer_report.h"
#include "support/probed_sim_mpu.h"
#include "store/names_file.h"
#include "link/name_scan.h"
#include "commands/names_command.h"
#include "commands/pickers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "link/link_fixture.h"
#include "link/transfer.h"
#include "core/errors.h"
#include "support/temp_dir.h"
#include "support/full_disk.h"
#include "support/test_writer.h"

namespace czlib {
namespace {

using testing::entry_text;
using testing::file_bytes;
using testing::named_tone;
using testing::put_file;
using Bytes = std::vector<std::uint8_t>;

NameTable table_of(char fill) {
    NameTable names;
    names.fill(static_cast<std::uint8_t>(fill));
    return names;
}

Bytes bytes_of(const NameTable& names) { return Bytes(names.begin(), names.end()); }

// The location counts from 0. The name comes straight from the simulated memory, which gives an
// expected value that does not depend on the table being tested.
std::string sim_name(const SimCz1& cz1, int location) {
    auto name = tone_name(cz1.memory(location));
    return std::string(name.begin(), name.end());
}

struct NamesFile : ::testing::Test {
    testing::TempDir dir;
};

// A load overwrites only as many leading bytes as the file has, at most 1024, and leaves the rest
// of the table alone. With 100 bytes that is entries 0-5 whole and the first 4 bytes of entry 6 (6
// * 16 + 4), so a load may end inside a name.
TEST_F(NamesFile, LoadFillsAsMuchOfTheTableAsTheFileHolds) {
    struct Case {
        const char* what;
        std::size_t file_size;  // none: no file
        std::size_t filled;
    };
    const Case cases[] = {
        {"missing", 0, 0}, {"half", 512, 512}, {"odd length", 100, 100}, {"whole", 1024, 1024}, {"longer", 1500, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file of the case before must go first, since a size of 0 writes none and would
        // otherwise load the old one.
        std::filesystem::remove(names_file);
        if (c.file_size > 0) put_file(names_file, Bytes(c.file_size, 'f'));
        NameTable names = table_of('o');
        load_names(names);
        // ASSERT stops at the first wrong byte; EXPECT could report up to 1024 of them for one
        // case.
        for (std::size_t i = 0; i < names.size(); ++i) ASSERT_EQ(names[i], i < c.filled ? 'f' : 'o') << i;
    }
}

TEST_F(NamesFile, SaveCreatesTheFileOrOverwritesItsFirst1024BytesInPlace) {
    save_names(testing::writer(), table_of('a'));
    EXPECT_EQ(file_bytes(names_file), Bytes(1024, 'a'));

    // 76 bytes beyond the table must outlive the save, which rules out truncating the file or
    // replacing it with a new one.
    Bytes longer(1100, 'z');
    put_file(names_file, longer);
    save_names(testing::writer(), table_of('b'));
    Bytes expected(1024, 'b');
    expected.insert(expected.end(), 76, 'z');
    EXPECT_EQ(file_bytes(names_file), expected);

    // A file shorter than the table grows to the full 1024 bytes.
    put_file(names_file, Bytes(10, 'z'));
    save_names(testing::writer(), table_of('c'));
    EXPECT_EQ(file_bytes(names_file), Bytes(1024, 'c'));
}

TEST_F(NamesFile, FailuresNameTheFileAndTheReason) {
    // Saves fail while this object lives. It sits in an optional so that reset() can end the
    // failure before the second half of the test, which needs a different one.
    std::optional<testing::FullDisk> full(0);
    try {
        save_names(testing::writer(), table_of('a'));
        ADD_FAILURE() << "no failure";
    } catch (const FileError& failure) {
        EXPECT_NE(std::string(failure.what()).find(names_file), std::string::npos) << failure.what();
        EXPECT_NE(std::string(failure.what()).find("File too large"), std::string::npos) << failure.what();
    }
    full.reset();
    std::filesystem::remove(names_file);
    // A directory under the file's name can be neither read nor written as a file. The load has to
    // throw here, unlike for a missing file, which leaves the table as it was without an error.
    std::filesystem::create_directory(names_file);
    NameTable names{};
    EXPECT_THROW(load_names(names), FileError);
    EXPECT_THROW(save_names(testing::writer(), names), FileError);
}

struct Scan : testing::LinkTest {
    testing::TempDir dir;
};

TEST_F(Scan, RebuildsTheTableFromTheInstrumentAndSavesIt) {
    NameTable names = table_of('o');
    // One download for each of the 64 memories, 16 bytes of name from each, fills the 1024 bytes
    // with nothing of the old 'o' left.
    scan_and_save_names(machine, 0, names);
    for (int location = 0; location < memory_locations; ++location)
        EXPECT_EQ(entry_text(names, location), sim_name(cz1, location));
    EXPECT_EQ(file_bytes(names_file), bytes_of(names));
    EXPECT_EQ(cz1.counts().downloads, 64);

    // An upload renames its entry in the table; the file keeps the old name.
    Bytes saved = file_bytes(names_file);
    cz_send_tone(machine, 0, 4, named_tone("ABCDEFGHIJKLMNOP"), names);
    EXPECT_EQ(entry_text(names, 4), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(file_bytes(names_file), saved);
}

// A scan cut short stores only the names it read, into the names file as it
// is; with none read the file stays as it was.
TEST_F(Scan, CutShortStoresOnlyTheNamesItRead) {
    put_file(names_file, Bytes(1024, 'f'));
    NameTable names = table_of('o');
    // A key pressed while the eleventh tone is under way.
    std::size_t goal = sim.record().received.size() + 10 * 295 + 100;
    // The goal counts from what has been received so far, so earlier traffic does not shift it: 10
    // * 295 + 100 = 3050 bytes later, ten tones are complete and the eleventh is not. Clearing the
    // hook makes it a single key press, and comes last because it may destroy the running lambda.
    sim.on_status_read = [&] {
        if (sim.record().received.size() < goal) return;
        console.press('k');
        sim.on_status_read = nullptr;
    };
    try {
        scan_and_save_names(machine, 0, names);
        ADD_FAILURE() << "no cut";
    } catch (const TransferCut& cut) {
        EXPECT_EQ(transfer_cut_text(cut), "The name scan stopped at memory 11: a key was pressed. The names of memories 1-10 "
                                          "were read and stored in CZPATCH.NAM; the others are as they were.");
    }
    // Ten names of 16 bytes replace the first 160 bytes; the other 864 must still be the file's
    // 'f', not the table's 'o'.
    Bytes expected(1024, 'f');
    for (int location = 0; location < memory_locations; ++location) {
        EXPECT_EQ(entry_text(names, location), location < 10 ? sim_name(cz1, location) : std::string(16, 'o'));
        if (location < 10) std::copy_n(name_entry(names, location).begin(), name_length, expected.begin() + location * 16);
    }
    EXPECT_EQ(file_bytes(names_file), expected) << "the other entries keep what the file held";
    // The key that cuts the scan is consumed, so it cannot answer a later prompt.
    EXPECT_EQ(console.keys_left(), 0u);
    EXPECT_EQ(cz1.counts().downloads, 11) << "the scan stops at the cut";
}

TEST_F(Scan, OnAnotherChannelAKeyEndsItWithTheTableAndTheFileUnchanged) {
    // This instrument does not listen on the channel the scan uses, so no reply comes and the scan
    // waits until the space bar cuts it.
    SimCz1 elsewhere(2);
    ProbedSimMpu other(&elsewhere);
    mpu_reset(other);
    Machine machine2{console, other};
    put_file(names_file, Bytes(1024, 'f'));
    NameTable names = table_of('o');
    console.press_when_idle(" ");
    try {
        scan_and_save_names(machine2, 0, names);
        ADD_FAILURE() << "no cut";
    } catch (const TransferCut& cut) {
        EXPECT_EQ(transfer_cut_text(cut),
                  "The name scan stopped at memory 1: a key was pressed. No name was read: the names and CZPATCH.NAM are as they were.");
    }
    EXPECT_EQ(names, table_of('o'));
    EXPECT_EQ(file_bytes(names_file), Bytes(1024, 'f')) << "not 1024 bytes of what no scan read";
}

// Cells run down the columns, 22 to a column: number n stands in column (n - 1) / 22, counted from
// 0, on row 2 + (n - 1) % 22. Number 53 gives 52 / 22 = 2 and 2 + 8 = 10, the third column of row
// 10.
TEST(NameList, ShowsSixtyFourLabelledCellsInThreeColumns) {
    ScreenConsole console;
    NameTable names{};
    for (int i = 0; i < memory_locations; ++i) {
        std::string name = "NAME " + std::to_string(i + 1);
        // Dots pad the name to its 16 characters, so a name cut short or a shifted column shows in
        // the row.
        name.resize(name_length, '.');
        std::copy(name.begin(), name.end(), name_entry(names, i).begin());
    }
    console.print("old text");
    show_cz_names(console, names);
    EXPECT_EQ(console.row(1), "Patches in the memory of the CZ-1:");
    // A cell is 21 characters wide, 5 for the label and 16 for the name. With a gap of 5 the
    // columns start at 1, 27 and 53.
    auto cell = [](int number) {
        std::string text = "#" + std::string(number < 10 ? "0" : "") + std::to_string(number) + ": NAME " +
                           std::to_string(number);
        text.resize(5 + name_length, '.');
        return text;
    };
    const std::string gap(5, ' ');
    EXPECT_EQ(console.row(2), cell(1) + gap + cell(23) + gap + cell(45));
    EXPECT_EQ(console.row(10), cell(9) + gap + cell(31) + gap + cell(53));
    EXPECT_EQ(console.row(21), cell(20) + gap + cell(42) + gap + cell(64));
    EXPECT_EQ(console.row(22), cell(21) + gap + cell(43)) << "the third column ends at row 21";
    EXPECT_EQ(console.row(23), cell(22) + gap + cell(44));
    EXPECT_EQ(console.row(24), "");
}

TEST(NameList, PrintsEveryByteOfANameAsAGlyph) {
    ScreenConsole console;
    NameTable names{};
    // Newline, carriage return, backspace, escape and zero would move the cursor or end the text
    // if the list treated them as control characters. Entry 22 is number 23, the top of the second
    // column, so its name starts at column 27 + 5 on row 2.
    const std::uint8_t odd[16] = {'A', '\n', 'B', 0x00, '\r', '\b', 0x1B, 0x7F, 0xEF, 'Z', 0, 0, 0, 0, 0, 'E'};
    std::copy(std::begin(odd), std::end(odd), name_entry(names, 22).begin());
    show_cz_names(console, names);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(console.screen().cells().at(27 + 5 + i, 2), odd[i]) << i;
    EXPECT_EQ(console.screen().cells().at(27, 3), '#') << "the next cell stands where it belongs";
    EXPECT_EQ(console.row(1), "Patches in the memory of the CZ-1:");
}

}  // namespace
}  // namespace czlib
