/*
 * Checks how the MIDI channel is kept in its one small file, both through the store functions and
 * through the dialogue that changes it. The file holds the zero-based channel index, while the
 * user types and sees the number one higher, so the expectations move between the two. Each test
 * starts in a temporary directory of its own and compares raw file bytes as well as the value read
 * back. The dialogue tests queue their keys on a fake screen console before the call, then look at
 * the rows it drew and at the keys left over.
 */
#include "store/channel_file.h"
#include "commands/channel_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include <filesystem>

#include "core/errors.h"
#include "support/screen_console.h"
#include "support/temp_dir.h"
#include "support/full_disk.h"
#include "support/other_czlib.h"
#include "support/test_writer.h"

namespace czlib {
namespace {

using testing::file_bytes;
using testing::put_file;
using testing::TempDir;

// The index of the channel the file holds, or nothing.
std::optional<int> stored_index() {
    const std::optional<Channel> channel = read_channel();
    if (!channel) return std::nullopt;
    return channel->index();
}

TEST(ChannelFile, EveryIndexRoundTripsInDosTextForm) {
    TempDir dir;
    // One file is rewritten on every pass, so a shorter form must fully replace a longer one:
    // index 11 follows the two bytes of index 10 and must leave 0B alone, not 0B 0A.
    for (std::int16_t index = 0; index <= 15; ++index) {
        write_channel(testing::writer(), Channel(index));
        // Index 10 is the newline character, which DOS text mode writes as CR LF; the other
        // indexes are stored as one byte of their own value.
        std::vector<std::uint8_t> expected = index == 10 ? std::vector<std::uint8_t>{0x0D, 0x0A}
                                                         : std::vector<std::uint8_t>{static_cast<std::uint8_t>(index)};
        EXPECT_EQ(file_bytes(channel_file), expected) << index;
        EXPECT_EQ(stored_index(), std::optional<int>(index));
    }
}

TEST(ChannelFile, ReadsEveryFormTheFileCanHold) {
    TempDir dir;
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::optional<int> read;  // the index read; nothing: no channel
        int settled;
    };
    // A lone CR is index 13, and only CR followed by LF means 10. 0x0F is the highest index, so
    // 0x10 already reads as no channel, which settles to index 0.
    for (const Case& c : {Case{{0x0D, 0x0A}, 10, 10}, Case{{0x0D}, 13, 13}, Case{{0x04}, 4, 4},
                          Case{{0xFF}, std::nullopt, 0},  // the index -1 a bad argument once stored
                          Case{{0x1A}, std::nullopt, 0},   // Ctrl-Z ends a text file
                          Case{{}, std::nullopt, 0}, Case{{0x10}, std::nullopt, 0}, Case{{0x0F}, 15, 15}}) {
        put_file(channel_file, c.bytes);
        EXPECT_EQ(stored_index(), c.read);
        EXPECT_EQ(stored_channel_or_default().index(), c.settled);
        EXPECT_EQ(file_bytes(channel_file), c.bytes) << "settling the channel must not write the file";
    }
}

TEST(ChannelFile, MissingFileGivesChannelOneWithoutCreatingIt) {
    TempDir dir;
    EXPECT_EQ(stored_index(), std::nullopt);
    EXPECT_EQ(stored_channel_or_default().number(), 1);
    EXPECT_FALSE(std::filesystem::exists(channel_file));
}

// As every file of the collection: what is no plain file in its place is
// refused by name, never read as channel 1, and left as it is.
TEST(ChannelFile, AnythingButAPlainFileInItsPlaceIsRefused) {
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* refusal;
    };
    const Case cases[] = {
        {"a directory", [] { std::filesystem::create_directory(channel_file); },
         "CZMIDICH.DAT: refused: it is a directory; czlib keeps its data only in regular files"},
        {"a link to a channel", [] {
             // The target holds a valid index, so a read that followed the link would succeed with
             // 4 instead of throwing.
             put_file("elsewhere", {0x04});
             std::filesystem::create_symlink("elsewhere", channel_file);
         },
         "CZMIDICH.DAT: refused: it is a symbolic link; czlib does not follow links in place of its own files"},
        {"a dangling link", [] { std::filesystem::create_symlink("unmounted/CZMIDICH.DAT", channel_file); },
         "CZMIDICH.DAT: refused: it is a symbolic link; czlib does not follow links in place of its own files"},
        {"a FIFO", [] { ASSERT_EQ(::mkfifo(channel_file, 0600), 0); },
         "CZMIDICH.DAT: refused: it is a FIFO; czlib keeps its data only in regular files"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        c.make();
        // Both ways of reading must throw: the default stands in for a missing or unusable value,
        // not for a refused file.
        for (const auto& read : std::initializer_list<std::function<void()>>{[] { (void)read_channel(); },
                                                                              [] { (void)stored_channel_or_default(); }}) {
            try {
                read();
                ADD_FAILURE() << "read as a channel";
            } catch (const FileError& failure) {
                EXPECT_STREQ(failure.what(), c.refusal);
            }
        }
        // symlink_status looks at the link itself; a plain status would follow it to "elsewhere"
        // and report a regular file.
        EXPECT_FALSE(std::filesystem::is_regular_file(std::filesystem::symlink_status(channel_file)));
    }
}

TEST(ChangeChannel, StoresTheTypedChannel) {
    TempDir dir;
    ScreenConsole console;
    console.type_line("17");  // refused: above the range
    console.type_line("11");
    // Index 2 is the channel #3 that the dialogue shows before the change.
    Channel channel(2);
    change_channel(console, channel);
    EXPECT_EQ(channel.number(), 11);
    EXPECT_EQ(file_bytes(channel_file), (std::vector<std::uint8_t>{0x0D, 0x0A}));
    EXPECT_EQ(console.row(2), "Current CZ MIDI channel is channel #3.");
    // The row ends with the accepted answer; nothing of the refused 17 remains on it.
    EXPECT_EQ(console.row(4), "Enter the MIDI channel is the CZ using (1-16) : 11");
}

// Esc and 0 leave the dialogue, after a refused answer too, with the
// channel and the file as they were and nothing to report.
TEST(ChangeChannel, EscOrZeroGoesBackWithTheChannelAsItWas) {
    for (const char* back : {"\x1b", "0\r", "00\r", "x\r\x1b"}) {
        SCOPED_TRACE(back);
        TempDir dir;
        ScreenConsole console;
        console.type(back);
        Channel channel(4);  // channel 5
        EXPECT_EQ(change_channel(console, channel), "");
        EXPECT_EQ(channel.number(), 5);
        EXPECT_FALSE(std::filesystem::exists(channel_file));
        // Each key was consumed, so the dialogue neither ended early nor left input for the next
        // prompt.
        EXPECT_EQ(console.keys_left(), 0u);
    }
}

TEST(ChangeChannel, AFileThatCannotBeWrittenIsReportedAndTheChannelStays) {
    TempDir dir;
    testing::FullDisk full(0);
    ScreenConsole console;
    console.type_line("7");
    console.type("x");  // dismisses the notice
    Channel channel;
    change_channel(console, channel);
    // The typed channel stays in effect in memory although it could not be stored.
    EXPECT_EQ(channel.number(), 7);
    EXPECT_NE(console.row(24).find("CZMIDICH.DAT"), std::string::npos) << console.row(24);
    EXPECT_NE(console.row(24).find("File too large"), std::string::npos) << console.row(24);
    EXPECT_EQ(console.keys_left(), 0u);
}

TEST(ChangeChannel, WaitsForTheLockOfAnotherCzlibAndAKeyGivesUpWithTheFileAsItWas) {
    TempDir dir;
    // Index 2 differs from the 6 that typing 7 would store, so a write made without the lock would
    // show.
    put_file(channel_file, {0x02});
    testing::OtherCzlib other([](const CollectionWriter&) {}, 5000, channel_file);
    ScreenConsole console;
    console.type_line("7");
    console.type("x");  // gives up waiting
    console.type("x");  // dismisses the notice
    Channel channel;
    change_channel(console, channel);
    EXPECT_EQ(channel.number(), 7);
    EXPECT_EQ(file_bytes(channel_file), std::vector<std::uint8_t>{0x02}) << "written without the lock";
    // The notice can wrap over two rows, so they are joined before the search.
    const std::string notice = console.row(23) + " " + console.row(24);
    EXPECT_NE(notice.find("another czlib (pid " + std::to_string(other.pid()) + ") is still changing CZMIDICH.DAT"), std::string::npos)
        << notice;
    EXPECT_EQ(console.keys_left(), 0u);
}

}  // namespace
}  // namespace czlib
