/*
 * Checks the one-line file that names the current model, in both directions: what write_model()
 * puts there and what read_model() makes of it. Neither call is given a path, so each test sets up
 * a TempDir before it touches the file. A missing file gives nullopt, while a file that is there
 * but unusable throws FileError, and the tests keep those two outcomes apart.
 */
#include "store/model_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/errors.h"
#include "support/full_disk.h"
#include "support/temp_dir.h"
#include "support/test_writer.h"

namespace czlib {
namespace {

using ::testing::HasSubstr;
using testing::file_bytes;
using testing::put_file;
using testing::TempDir;

std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

TEST(ModelFile, EveryModelIsOneLineOfItsScriptNameAndReadsBack) {
    TempDir dir;
    for (const cz::ModelInfo& info : cz::models()) {
        write_model(testing::writer(), info.model);
        EXPECT_EQ(file_bytes(model_file), bytes_of(std::string(info.script_name) + "\n"));
        EXPECT_EQ(read_model(), info.model) << info.script_name;
    }
}

TEST(ModelFile, MissingIsNoModelAndIsNotMade) {
    TempDir dir;
    EXPECT_EQ(read_model(), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(model_file));
}

TEST(ModelFile, ALineWrittenElsewhereReads) {
    TempDir dir;
    for (const char* text : {"cz5000", "cz5000\n", "cz5000\r\n"}) {
        put_file(model_file, bytes_of(text));
        EXPECT_EQ(read_model(), cz::Model::cz5000) << text;
    }
}

// Never a silent CZ-1: what the file holds is named, with what it may hold.
TEST(ModelFile, AFileThatNamesNoModelIsRefusedWithWhatItHolds) {
    TempDir dir;
    struct Case {
        std::string bytes;
        std::string said;
    };
    // The name must match exactly: neither the leading space of " cz101" nor the capitals of
    // "CZ-101" are forgiven. The final newline is left out of the message, but one inside shows as
    // a backslash and n, and the escape byte as \033, so quoting the file cannot act on a
    // terminal. The 100 characters are not quoted.
    for (const Case& c : {Case{"cz2000s\n", "CZMODEL.DAT: holds 'cz2000s', which names no model"},
                          Case{"CZ-101\n", "holds 'CZ-101'"}, Case{"", "holds nothing"},
                          Case{"cz101\ncz1\n", "holds 'cz101\\ncz1'"}, Case{" cz101\n", "holds ' cz101'"},
                          Case{"\033[2J", "holds '\\033[2J'"},
                          Case{std::string(100, 'x'), "holds more than a model's name"}}) {
        put_file(model_file, bytes_of(c.bytes));
        try {
            (void)read_model();
            ADD_FAILURE() << "read: " << c.bytes;
        } catch (const FileError& refused) {
            EXPECT_THAT(refused.what(), HasSubstr(c.said));
            EXPECT_THAT(refused.what(), HasSubstr("(cz1, cz101, cz1000, cz3000, cz5000, cz230s); put one of them in it, "
                                                  "or remove it for the CZ-1"));
        }
    }
}

TEST(ModelFile, AFileThatCannotBeReadIsRefusedNamingIt) {
    TempDir dir;
    std::filesystem::create_directory(model_file);
    try {
        (void)read_model();
        ADD_FAILURE() << "a directory read as a model";
    } catch (const FileError& refused) {
        EXPECT_THAT(refused.what(), HasSubstr("CZMODEL.DAT: "));
        EXPECT_EQ(refused.file, model_file);
    }
}

// The new line is made beside the file and renamed over it: a write that
// fails leaves the old line whole.
TEST(ModelFile, AWriteThatFailsLeavesTheOldLine) {
    TempDir dir;
    write_model(testing::writer(), cz::Model::cz101);
    {
        // The limit of 0 bytes is confined to this block, so it has ended before the old line is
        // compared below.
        testing::FullDisk full(0);
        EXPECT_THROW(write_model(testing::writer(), cz::Model::cz5000), FileError);
    }
    EXPECT_EQ(file_bytes(model_file), bytes_of("cz101\n"));
    // A failed write must also clear away its temporary file, not just spare the old line.
    for (const auto& entry : std::filesystem::directory_iterator("."))
        EXPECT_THAT(entry.path().filename().string(), ::testing::Not(HasSubstr(".tmp")));
}

}  // namespace
}  // namespace czlib
