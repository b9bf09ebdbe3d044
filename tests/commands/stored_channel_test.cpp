// The verbs that talk to the instrument, or write for it, on the channel
// stored in CZMIDICH.DAT.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "commands/verb_fixture.h"
#include "core/exit_status.h"
#include "store/channel_file.h"
#include "store/patch_bank.h"
#include "store/patch_files.h"
#include "support/temp_dir.h"

namespace czlib {
namespace {

using ::testing::HasSubstr;
using testing::Bytes;
using testing::file_bytes;
using testing::put_file;

using Words = std::vector<std::string>;

// One of each way the stored channel is used: written into a file, sent on, asked on.
const Words channel_verbs[] = {{"export", "out.syx", "1"}, {"pull"},    {"send", "1"}, {"get", "1"},
                               {"show", "--memory=1"},     {"backup", "image.syx"},  {"listen"}};

struct StoredChannel : testing::Verbs {};

std::map<std::string, Bytes> regular_files() {
    std::map<std::string, Bytes> files;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.is_regular_file()) files[entry.path().filename().string()] = file_bytes(entry.path().string());
    return files;
}

TEST_F(StoredChannel, ADirectoryInPlaceOfTheChannelFileStopsEveryVerbThatUsesTheChannel) {
    put_file(patch_file, testing::bank_file_bytes(3));
    std::filesystem::create_directory(channel_file);
    const auto before = regular_files();
    for (const Words& words : channel_verbs) {
        SCOPED_TRACE(words[0]);
        EXPECT_EQ(run(words), exit_status::failed);
        EXPECT_THAT(err(), HasSubstr("czlib " + words[0] + ": CZMIDICH.DAT: refused: it is a directory;"));
        EXPECT_EQ(surroundings->cz1.counts().downloads + surroundings->cz1.counts().uploads, 0) << "used a channel";
        EXPECT_EQ(regular_files(), before);
        EXPECT_TRUE(std::filesystem::is_directory(channel_file));
    }
}

// What holds no channel (nothing, the end of a text file, an index past 15
// such as the 255 a bad argument once stored) is channel 1, and stays as it is.
TEST_F(StoredChannel, AChannelFileHoldingNoChannelIsChannelOne) {
    put_file(patch_file, testing::bank_file_bytes(3));
    for (const std::optional<Bytes>& held : {std::optional<Bytes>{}, std::optional<Bytes>{Bytes{}}, std::optional<Bytes>{Bytes{0x1A}},
                                             std::optional<Bytes>{Bytes{0x10}}, std::optional<Bytes>{Bytes{0xFF}}}) {
        SCOPED_TRACE(held ? std::to_string(held->size()) + " bytes" : "no file");
        std::filesystem::remove(channel_file);
        if (held) put_file(channel_file, *held);
        ASSERT_EQ(run({"export", "out.syx", "2"}), exit_status::done) << err();
        EXPECT_EQ(file_bytes("out.syx").at(4), 0x70) << "the channel byte of channel 1";
        EXPECT_THAT(out(), HasSubstr("on MIDI channel 1,"));
        EXPECT_EQ(std::filesystem::exists(channel_file), held.has_value());
        if (held) {
            EXPECT_EQ(file_bytes(channel_file), *held);
        }
    }
}

}  // namespace
}  // namespace czlib
