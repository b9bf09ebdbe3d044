// The verbs' reports fit their reader: into a file or a pipe every row is one
// whole line, for a program that reads it line by line; on a terminal no row
// passes column 80.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/verb_fixture.h"
#include "core/exit_status.h"
#include "params/items.h"
#include "params/tones.h"
#include "store/patch_bank.h"
#include "store/patch_files.h"
#include "support/line_width.h"
#include "support/temp_dir.h"

namespace czlib {
namespace {

// The verbs' streams are a terminal unless a test says they go into a pipe.
struct ReportLines : testing::Verbs {
    // Works through `prepare`, so it must be called before the run it is meant for, and it holds
    // for later runs until `prepare` is set again.
    void into_a_pipe() {
        prepare = [](testing::TestSurroundings& surroundings) { surroundings.set_terminal(false); };
    }
};

// Fills the whole name field: a short name is padded with spaces and a long one cut at
// name_length, so nothing of the old name remains. The tone is taken by value, which leaves the
// caller's own unchanged.
Tone named(Tone tone, std::string_view name) {
    std::string padded(name);
    padded.resize(name_length, ' ');
    std::copy(padded.begin(), padded.end(), tone.begin() + name_offset);
    return tone;
}

// A bank of `count` records, record n (from 1) holding `tone_of(n)`.
void put_bank(int count, const std::function<Tone(int)>& tone_of) {
    testing::Bytes file;
    for (int n = 1; n <= count; ++n) {
        const Tone tone = tone_of(n);
        file.insert(file.end(), tone.begin(), tone.end());
    }
    testing::put_file(patch_file, file);
}

// 74 characters, so that the file name together with the text before it on the row must pass
// column 80.
const std::string long_file = std::string(70, 'f') + ".syx";

TEST_F(ReportLines, IntoAPipeAnImportsDuplicateRowWithALongFileNameIsOneLine) {
    testing::put_file(long_file, testing::syx_of({named(testing::numbered_tone(3), "BRASS")}));
    into_a_pipe();
    ASSERT_EQ(run({"import", long_file}), exit_status::done) << err();
    // The same file again: the first import made record 1, and this one finds it there. The report
    // checked below is that of the second run.
    ASSERT_EQ(run({"import", long_file}), exit_status::done) << err();
    EXPECT_EQ(out(), "    =  BRASS             from " + long_file + ", already record 1\n"
                     "No tone added to CZPATCH.DAT; 1 was already there, as record 1 (--keep-duplicates adds it anyway).\n");
}

TEST_F(ReportLines, IntoAPipeADuplicatesGroupIsOneLine) {
    put_bank(40, [](int) { return named(testing::initial_tone(), "SAME"); });
    into_a_pipe();
    ASSERT_EQ(run({"duplicates"}), exit_status::done) << err();
    // The expected row grows to 179 characters with its 40 record numbers, more than twice the
    // width of a terminal, and must still end in a single newline.
    std::string group = "same bytes  SAME              1";
    for (int n = 2; n <= 40; ++n) group += ", " + std::to_string(n);
    EXPECT_THAT(out(), ::testing::HasSubstr(group + "\n"));
    EXPECT_THAT(out(), ::testing::HasSubstr("\nTo keep the first of each, delete with menu choice 4: 2, 3,"));
}

// Every item of a record whose bytes are as far from a panel's as bytes go.
Tone odd_tone(int seed) {
    Tone tone = named(testing::initial_tone(), "ABCDEFGHIJKLMNOP");
    // Each byte follows from its place and the seed, cut to 8 bits: with seed 1000, byte 0 is
    // 101000 & 0xFF = 0x88 and byte 1 is 37 more, 0xAD. Since 101 is odd, two seeds less than 256
    // apart differ in every one of these bytes. The loop ends before the name, which stays
    // readable.
    for (std::size_t i = 0; i < name_offset; ++i) tone[i] = static_cast<std::uint8_t>((i * 37 + static_cast<std::size_t>(seed) * 101) & 0xFF);
    return tone;
}

// The rows a terminal breaks, each item one line into a pipe.
TEST_F(ReportLines, IntoAPipeSetListAndDiffKeepEachItemOnOneLine) {
    // Records 1 to 999 are empty and serve only to give the others four-digit numbers. Odd and
    // even records carry different names, both filling all 16 characters, for the widest headings.
    put_bank(1200, [](int n) { return n < 1000 ? Tone{} : named(odd_tone(n), n % 2 ? "ABCDEFGHIJKLMNOP" : "QRSTUVWXYZ012345"); });
    into_a_pipe();
    ASSERT_EQ(run({"set", "--list", "1000"}), exit_status::done) << err();
    std::string listing = out();
    EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), static_cast<long>(items().size()));
    EXPECT_THAT(listing, ::testing::HasSubstr("name            Tone Name               16 characters: A-Z 0-9 space * - / . \"QRSTUVWXYZ012345\"\n"));
    ASSERT_EQ(run({"diff", "1000", "1001"}), exit_status::different) << err();
    listing = out();
    EXPECT_THAT(listing, ::testing::StartsWith("Record 1000 (QRSTUVWXYZ012345) and record 1001 (ABCDEFGHIJKLMNOP) differ in 135 items:\n"
                                               "  item                                    record 1000               record 1001\n"));
    EXPECT_THAT(listing, ::testing::HasSubstr("\nThey differ also in bytes no item shows: 0 (bits no panel uses); 1 (a value no item"));
    // Two heading lines, a row for each of the 135 items, and one closing row for the bytes that
    // no item shows. A row broken anywhere would raise the count.
    EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 2 + 135 + 1);
}

TEST_F(ReportLines, OnATerminalSetListStaysWithinEightyColumns) {
    put_bank(8, odd_tone);
    // The first call names no record and lists ranges alone; the others add the values of records
    // 1 to 8, each made from its own seed, so that values of many widths are tried.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"set", "--list"}, {"set", "--list", "1"}, {"set", "--list", "2"}, {"set", "--list", "3"},
          {"set", "--list", "4"}, {"set", "--list", "5"}, {"set", "--list", "6"}, {"set", "--list", "7"}, {"set", "--list", "8"}}) {
        SCOPED_TRACE(arguments.back());
        ASSERT_EQ(run(arguments), exit_status::done) << err();
        EXPECT_THAT(testing::lines_wider_than(out()), ::testing::IsEmpty());
    }
}

TEST_F(ReportLines, OnATerminalDiffStaysWithinEightyColumnsWithLongNamesAndNumbers) {
    put_bank(1200, [](int n) { return n < 1000 ? Tone{} : named(odd_tone(n), n % 2 ? "ABCDEFGHIJKLMNOP" : "QRSTUVWXYZ012345"); });
    // Each pair joins an even record with an odd one, so the two long names differ as well as the
    // bytes.
    for (const auto& [a, b] : std::vector<std::pair<int, int>>{{1000, 1001}, {1000, 1199}, {1001, 1002}, {1100, 1101}}) {
        SCOPED_TRACE(std::to_string(a) + " " + std::to_string(b));
        ASSERT_EQ(run({"diff", std::to_string(a), std::to_string(b)}), exit_status::different) << err();
        EXPECT_THAT(testing::lines_wider_than(out()), ::testing::IsEmpty());
    }
}

}  // namespace
}  // namespace czlib
