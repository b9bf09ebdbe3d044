/*
 * Checks the library file from its bytes up to the dialogue that lets a user choose a library. The
 * tests lay down a file with put_file or write_library, then compare what read_library, the screen
 * or the raw bytes show. Expected bytes come from a separate encoder here, so that a layout error
 * shared by the writer and the reader would still show. Dialogue tests must queue their typed
 * lines before they call choose_library, which consumes them. Libraries count from 0 in the store
 * calls and from 1 on the screen.
 */
#include "commands/pickers.h"
#include "store/library.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/errors.h"
#include "support/screen_console.h"
#include "support/temp_dir.h"
#include "support/full_disk.h"
#include "support/test_writer.h"

namespace czlib {
namespace {

using testing::file_bytes;
using testing::put_file;
using Bytes = std::vector<std::uint8_t>;

// The framework builds a new fixture for each test, so no files or typed keys carry over from one
// to the next.
struct LibraryTest : ::testing::Test {
    testing::TempDir dir;
    ScreenConsole console;
};

// Library n (from 1) with entry k = n * 100 + k, entry 1 negative.
Library sample_library(int n) {
    Library entries{};
    // sample_library(2) runs 200, -2, 202 and so on to 263, so a library read from the wrong place
    // does not compare equal.
    for (int k = 0; k < 64; ++k) entries[k] = static_cast<std::int16_t>(n * 100 + k);
    entries[1] = static_cast<std::int16_t>(-n);
    return entries;
}

Bytes library_bytes(const Library& entries) {
    Bytes bytes;
    for (std::int16_t entry : entries) {
        // The low byte goes first: -2 is 0xFFFE and becomes FE FF. The masks drop the sign bits
        // that widening to int adds.
        bytes.push_back(static_cast<std::uint8_t>(entry & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((entry >> 8) & 0xFF));
    }
    return bytes;
}

TEST_F(LibraryTest, EntriesAreSignedSixteenBitsLeastSignificantByteFirst) {
    Library entries{};
    entries[0] = 65;
    entries[1] = 0x1234;
    entries[2] = -2;
    entries[63] = -32768;
    write_library(testing::writer(), 0, entries);
    Bytes bytes = file_bytes(library_file);
    ASSERT_EQ(bytes.size(), 128u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 6), (Bytes{0x41, 0x00, 0x34, 0x12, 0xFE, 0xFF}));
    // The lowest value, -32768, is 0x8000, so the file ends in 00 80.
    EXPECT_EQ(Bytes(bytes.end() - 2, bytes.end()), (Bytes{0x00, 0x80}));
    EXPECT_EQ(read_library(0), entries);
}

TEST_F(LibraryTest, AMissingFileReadsAsEmptyAndIsCreatedByTheFirstWrite) {
    EXPECT_EQ(read_library(5), Library{});
    // Reading must not create the file as a side effect.
    EXPECT_FALSE(std::filesystem::exists(library_file));
    write_library(testing::writer(), 1, sample_library(2));
    // Library 1 starts at byte 128, so the first write also has to produce library 0 as 128 zeros.
    Bytes expected(128, 0);
    Bytes second = library_bytes(sample_library(2));
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(file_bytes(library_file), expected);
}

TEST_F(LibraryTest, LibrariesPastTheEndReadAsZeroAndWritingThereFillsWithZeros) {
    Bytes two_libraries = library_bytes(sample_library(1));
    Bytes second = library_bytes(sample_library(2));
    two_libraries.insert(two_libraries.end(), second.begin(), second.end());
    put_file(library_file, two_libraries);

    EXPECT_EQ(read_library(1), sample_library(2));
    // The file holds 256 bytes, so library 2 begins exactly at its end; 63 is the last library
    // there is.
    EXPECT_EQ(read_library(2), Library{});
    EXPECT_EQ(read_library(63), Library{});

    write_library(testing::writer(), 3, sample_library(4));
    Bytes bytes = file_bytes(library_file);
    // Writing library 3 makes 4 * 128 = 512 bytes, with the skipped library 2 as zeros in bytes
    // 256 to 383.
    ASSERT_EQ(bytes.size(), 512u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 256), two_libraries);
    EXPECT_EQ(Bytes(bytes.begin() + 256, bytes.begin() + 384), Bytes(128, 0));
    EXPECT_EQ(read_library(2), Library{});
    EXPECT_EQ(read_library(3), sample_library(4));
}

TEST_F(LibraryTest, ALibraryCutShortByTheEndOfTheFileReadsZerosForTheRest) {
    Bytes bytes = library_bytes(sample_library(1));
    bytes.resize(5);  // entries 0 and 1 whole, one byte of entry 2
    put_file(library_file, bytes);
    Library expected{};
    expected[0] = sample_library(1)[0];
    expected[1] = sample_library(1)[1];
    // Entry 2 is 102, or 0x0066. Only its low byte is in the file and the absent high byte counts
    // as zero, so it still reads as 102.
    expected[2] = static_cast<std::int16_t>(sample_library(1)[2] & 0xFF);
    EXPECT_EQ(read_library(0), expected);
}

TEST_F(LibraryTest, TheListShowsEntriesAsSignedNumbersByMemoryLocation) {
    write_library(testing::writer(), 1, sample_library(2));
    show_library(console, 1);
    EXPECT_EQ(console.row(1), "Library #2:");
    EXPECT_EQ(console.row(2).substr(0, 26), "#01: 200 (no record)      ");  // the bank holds none
    EXPECT_EQ(console.row(3).substr(0, 26), "#02: -2                   ");
    // Entries run down columns 26 characters wide, 22 to a column from row 2. The third column
    // starts with #45, which puts #64 on row 21. Positive entries get the note because the bank is
    // empty; -2 and 0 get none.
    EXPECT_EQ(console.row(21).substr(52), "#64: 263 (no record)");
    show_library(console, 40);
    EXPECT_EQ(console.row(1), "Library #41:");
    EXPECT_EQ(console.row(2).substr(0, 8), "#01: 0  ");
}

struct ChooseCase {
    std::vector<std::string> lines;  // every line is taken; only the last answer counts
    std::int16_t expected;
    const char* heading;  // the library on screen at the end
};

class ChooseLibraryTest : public LibraryTest, public ::testing::WithParamInterface<ChooseCase> {};

TEST_P(ChooseLibraryTest, BrowsesAndChooses) {
    const ChooseCase& c = GetParam();
    // Only the third library is written, so the file ends there and later ones, such as #64, are
    // shown from past its end.
    write_library(testing::writer(), 2, sample_library(3));
    for (const auto& line : c.lines) console.type_line(line);
    EXPECT_EQ(choose_library(console), c.expected);
    // Had an earlier answer been accepted, the lines after it would still be waiting.
    EXPECT_EQ(console.keys_left(), 0u) << "an answer before the last was accepted";
    EXPECT_EQ(console.row(1), c.heading);
}

// In the third case 65 and the empty line are refused and asked again, 0 moves to the question of
// what to look at, 3 shows that library, and 64 is the choice. In the last case 65 is refused at
// the second question, and two zeros in a row quit with 0.
INSTANTIATE_TEST_SUITE_P(Dialogues, ChooseLibraryTest,
                         ::testing::Values(ChooseCase{{"5"}, 5, "Library #1:"},
                                           ChooseCase{{"0", "0"}, 0, "Library #1:"},
                                           ChooseCase{{"65", "", "0", "3", "64"}, 64, "Library #3:"},
                                           ChooseCase{{"0", "65", "64", "0", "0"}, 0, "Library #64:"}));

TEST_F(LibraryTest, TheDialogueShowsItsPrompts) {
    console.type_line("0");
    console.type_line("7");
    console.type_line("2");
    EXPECT_EQ(choose_library(console), 2);
    // Both questions use row 24, so it shows the last one asked together with its answer.
    EXPECT_EQ(console.row(24), "Choose a library to use (1-64) or (0) to change library displays or quit : 2");
    console.type_line("0");
    console.type_line("0");
    EXPECT_EQ(choose_library(console), 0);
    EXPECT_EQ(console.row(24), "Choose which library to look at (1-64) or (0) to quit : 0");
}

TEST_F(LibraryTest, TheBackupIsTheFileAsItWasAndAFullDiskStopsTheChangeAndTheBackup) {
    put_file(library_file, library_bytes(sample_library(1)));
    put_file(library_backup_file, library_bytes(sample_library(3)));
    {
        // The limit lasts for this block only; the same write succeeds after it.
        testing::FullDisk full(10);
        try {
            write_library(testing::writer(), 0, sample_library(2));
            ADD_FAILURE() << "a library written to a full disk";
        } catch (const FileError& failure) {
            EXPECT_STREQ(failure.what(), "CZPATCH.LIB: cannot write: File too large; the library file is as it was");
        }
        EXPECT_EQ(file_bytes(library_file), library_bytes(sample_library(1)));
        // The old backup must survive until the new library is fully written, or a failed change
        // would cost the user a good copy.
        EXPECT_EQ(file_bytes(library_backup_file), library_bytes(sample_library(3))) << "a failed change replaced the backup";
    }
    write_library(testing::writer(), 0, sample_library(2));
    EXPECT_EQ(file_bytes(library_file), library_bytes(sample_library(2)));
    // The backup now holds sample 1, the file just replaced, and no longer sample 3.
    EXPECT_EQ(file_bytes(library_backup_file), library_bytes(sample_library(1)));
}

TEST_F(LibraryTest, ADirectoryInPlaceOfTheFileFailsNamingIt) {
    std::filesystem::create_directory(library_file);
    // Only a missing file reads as empty; one that exists but cannot be read must throw.
    EXPECT_THROW(read_library(0), FileError);
    try {
        write_library(testing::writer(), 0, Library{});
        ADD_FAILURE() << "wrote into a directory";
    } catch (const FileError& failure) {
        EXPECT_STREQ(failure.what(), "CZPATCH.LIB: cannot open: Is a directory; the library file is as it was");
    }
}

}  // namespace
}  // namespace czlib
