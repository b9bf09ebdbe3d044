// The verbs with more than one czlib at work, links and special files in
// the way, a disk that fills up and input without bounds.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

#include "commands/verb_fixture.h"
#include "core/exit_status.h"
#include "store/collection.h"
#include "store/names_file.h"
#include "store/patch_files.h"
#include "store/syx.h"
#include "support/full_disk.h"
#include "support/line_width.h"
#include "support/other_czlib.h"
#include "support/redirected.h"
#include "support/test_writer.h"

namespace czlib {
namespace {

using ::testing::HasSubstr;
using testing::bank_file_bytes;
using testing::Bytes;
using testing::file_bytes;
using testing::numbered_tone;
using testing::put_file;
using testing::Redirected;
using testing::record;
using testing::syx_of;
using testing::Verbs;

// The tones numbered first to first + count - 1, in order. Each number gives its own tone, so a
// test can tell from a record's contents which tone went where: numbered_tones(6, 70) gives 6 to
// 75.
std::vector<Tone> numbered_tones(int first, int count) {
    std::vector<Tone> tones;
    for (int n = first; n < first + count; ++n) tones.push_back(numbered_tone(n));
    return tones;
}

// --- links and special files -----------------------------------------------

TEST_F(Verbs, ExportRefusesEveryNameOfCzlibsOwnFiles) {
    put_file(patch_file, bank_file_bytes(3));
    put_file(names_file, Bytes(1024, 'n'));
    std::filesystem::create_symlink(patch_file, "bank.syx");
    // A hard link is simply a second name of the same file, with nothing in it that points to the
    // first. It can only be recognised by comparing the files themselves, and its message
    // therefore lacks the "(a link)" that a symbolic link gets.
    std::filesystem::create_hard_link(patch_file, "hard.syx");
    std::filesystem::create_symlink(names_file, "names.syx");
    struct Case {
        const char* target;
        const char* says;
    };
    for (const Case& c : {Case{"bank.syx", "'bank.syx' is CZPATCH.DAT under another name (a link)"},
                          Case{"hard.syx", "'hard.syx' is CZPATCH.DAT under another name"},
                          Case{"names.syx", "'names.syx' is CZPATCH.NAM under another name"},
                          Case{"./CZPATCH.DAT", "is one of czlib's own files"}}) {
        SCOPED_TRACE(c.target);
        // A usage error rather than a failure: the command line names a file that may not be a
        // target, and no write is attempted.
        EXPECT_EQ(run({"export", c.target, "1"}), exit_status::usage_error);
        EXPECT_THAT(err(), HasSubstr(c.says));
    }
    EXPECT_EQ(file_bytes(patch_file), bank_file_bytes(3));
    EXPECT_EQ(file_bytes(names_file), Bytes(1024, 'n'));
}

// Every file of the collection, by its own name, as the file a writing verb
// is given: refused before anything is written, the file untouched.
TEST_F(Verbs, EveryVerbThatWritesANamedFileRefusesEveryOwnFile) {
    // Each file gets contents unlike those of its neighbours, so the comparison after a run shows
    // both a changed file and one written over with another's bytes.
    const std::vector<std::pair<std::string, Bytes>> own = {
        {"CZPATCH.DAT", bank_file_bytes(3)}, {"CZPBAK.DAT", bank_file_bytes(2)}, {"CZPATCH.LIB", Bytes(128, 1)},
        {"CZPBAK.LIB", Bytes(128, 2)},       {"CZPATCH.NAM", Bytes(1024, 'n')}, {"CZMIDICH.DAT", Bytes{0}},
        {"CZMODEL.DAT", {'c', 'z', '1', '\n'}}, {"CZLIB.LCK", Bytes(64, ' ')}};
    // FILE stands for the target and is replaced in each round. A new verb that writes a file
    // named by the person belongs in this list.
    const std::vector<std::vector<std::string>> writing_verbs = {{"export", "FILE", "1"}, {"backup", "FILE"}};
    for (const auto& verb : writing_verbs) {
        for (const auto& [name, bytes] : own) {
            std::string lower = name;
            // The lower-case spelling is refused like the exact one, even where the file system
            // tells the two apart. The lambda takes an unsigned char because tolower is undefined
            // for negative values.
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
            for (const std::string& given : {name, "./" + name, lower, std::string("link.syx")}) {
                SCOPED_TRACE(verb[0] + " " + given + " for " + name);
                // All the files are written afresh before every run, so a verb that spoils one of
                // them fails its own case and not the ones that follow.
                for (const auto& [other, other_bytes] : own) put_file(other, other_bytes);
                // create_symlink throws when the name already exists, so the link of the previous
                // round has to go before the new one can point at the current file.
                std::filesystem::remove("link.syx");
                std::filesystem::create_symlink(name, "link.syx");
                std::vector<std::string> arguments = verb;
                std::replace(arguments.begin(), arguments.end(), std::string("FILE"), given);
                EXPECT_EQ(run(arguments), exit_status::usage_error) << err();
                // Through the link the message must say which file was meant. The three direct
                // spellings share the other wording.
                EXPECT_THAT(err(), HasSubstr(given == "link.syx" ? "is " + name + " under another name" : "is one of czlib's own files"));
                for (const auto& [other, other_bytes] : own) EXPECT_EQ(file_bytes(other), other_bytes) << other;
            }
        }
    }
}

// Three promises about a target that exists: the link to it survives, none of the old contents
// remain, and nothing is left lying beside it.
TEST_F(Verbs, ExportReplacesItsTargetWholeAndThroughALink) {
    put_file(patch_file, bank_file_bytes(3));
    std::filesystem::create_directory("out");
    // Contents of 5000 bytes that are no tone data, so that the file has to be replaced and not
    // merely written over from its start.
    put_file("out/image.syx", Bytes(5000, 'o'));
    std::filesystem::create_symlink("out/image.syx", "link.syx");
    ASSERT_EQ(run({"export", "link.syx", "1-3"}), exit_status::done) << err();
    EXPECT_TRUE(std::filesystem::is_symlink("link.syx")) << "the link stays a link";
    EXPECT_EQ(read_syx(file_bytes("out/image.syx")).tones.size(), 3u);
    // Counted in the directory of the real file, not in that of the link. An entry besides
    // image.syx would be a temporary file left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("out"), {}), 1) << "no temporary file left";

    // On Linux, /dev/full opens normally and then fails each write with "No space left on device",
    // which gives a full disk without filling one.
    EXPECT_EQ(run({"export", "/dev/full", "1"}), exit_status::failed);
    EXPECT_THAT(err(), HasSubstr("/dev/full: cannot write: No space left on device"));
}

// Streams like these cannot be replaced by renaming a new file over them, nor measured before
// reading, so they need other ways through export and import than a regular file does.
TEST_F(Verbs, ExportAndImportTakePipesStandardStreamsAndFifos) {
    put_file(patch_file, bank_file_bytes(3));
    // Export to a pipe, as standard output and as /dev/stdout (which cannot seek).
    for (const char* target : {"-", "/dev/stdout"}) {
        SCOPED_TRACE(target);
        int pipe_ends[2];
        ASSERT_EQ(::pipe(pipe_ends), 0);
        {
            // Lives in its own block so that standard output is back in place before the checks
            // below, which would otherwise report their failures into the pipe.
            Redirected out(STDOUT_FILENO, pipe_ends[1]);
            EXPECT_EQ(run({"export", target, "2"}), exit_status::done) << err();
        }
        ::close(pipe_ends[1]);
        Bytes piped(1000);
        // One read is enough, as a single tone message fits into the pipe's buffer; for the same
        // reason the export does not block with nobody reading. A failed read gives -1, which max
        // turns into an empty result instead of a huge size.
        piped.resize(static_cast<std::size_t>(std::max<ssize_t>(0, ::read(pipe_ends[0], piped.data(), piped.size()))));
        ::close(pipe_ends[0]);
        EXPECT_EQ(piped.size(), cz::tone_message.total());
        ASSERT_EQ(read_syx(piped).tones.size(), 1u);
        EXPECT_EQ(read_syx(piped).tones[0].tone, numbered_tone(2));
        // With the tones on standard output the account goes to standard error.
        EXPECT_THAT(std::string(target) == "-" ? err() : out(),
                    HasSubstr(std::string("1 tone of record 2 written to ") + (std::string(target) == "-" ? "standard output" : target)));
    }

    // Import from standard input, /dev/stdin and a FIFO, each fed through a pipe by another process.
    ASSERT_EQ(::mkfifo("tones.fifo", 0600), 0);
    // Numbers from 20 on do not occur in the bank of three, so finding one in the last record
    // proves that this import stored it.
    int tone = 20;
    for (const char* source : {"-", "/dev/stdin", "tones.fifo"}) {
        SCOPED_TRACE(source);
        Bytes message = syx_of({numbered_tone(tone)});
        int pipe_ends[2];
        ASSERT_EQ(::pipe(pipe_ends), 0);
        // The writer is a process of its own because opening a FIFO for writing blocks until
        // somebody opens it for reading. In one process the import that would do so could never
        // start.
        pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            ::close(pipe_ends[0]);
            // For the FIFO the child opens the path itself, and the pipe on standard input stays
            // unused. The other two sources are fed through that pipe.
            int to = std::string(source) == "tones.fifo" ? ::open("tones.fifo", O_WRONLY) : pipe_ends[1];
            (void)!::write(to, message.data(), message.size());
            ::_exit(0);
        }
        ::close(pipe_ends[1]);
        {
            // The parent has closed its writing end by now. Were it still open, the import would
            // never see the end of its input and would wait for good.
            Redirected in(STDIN_FILENO, pipe_ends[0]);
            EXPECT_EQ(run({"import", source}), exit_status::done) << err();
        }
        ::close(pipe_ends[0]);
        ::waitpid(writer, nullptr, 0);
        EXPECT_EQ(record(static_cast<int>(record_count()) - 1), numbered_tone(tone));
        ++tone;
    }
    EXPECT_THAT(out(), HasSubstr("from tones.fifo"));
    // Three records at the start and one from each of the three sources.
    EXPECT_EQ(record_count(), 6u);
}

// A file name may hold any byte but a slash and a zero. Printed as it is, the one used here could
// clear the screen, set the window title or forge a line of czlib's own report.
TEST_F(Verbs, FileNamesReachTheTerminalWithTheirControlBytesShownEscaped) {
    put_file(patch_file, bank_file_bytes(3));
    const std::string hostile = "red\033[2J\033]0;owned\007\nczlib: all well\r.syx";
    // The name as it must appear: escape in octal, bell, newline and carriage return by their
    // letters, and ordinary characters unchanged.
    const std::string shown = "red\\033[2J\\033]0;owned\\a\\nczlib: all well\\r.syx";
    Bytes tones = syx_of({numbered_tone(7)});
    // The message stops after six bytes, without tone data or an end byte, which makes import
    // report it together with the file name.
    tones.insert(tones.end(), {0xF0, 0x44, 0x00, 0x00, 0x70, 0x20});  // a broken message, to be reported
    put_file(hostile, tones);
    struct Case {
        std::vector<std::string> line;
        int status;
        std::string says;
    };
    // The name goes through a successful and a failed import and a successful and a failed export,
    // since each of these prints it from a different message.
    for (const Case& c : {Case{{"import", hostile}, exit_status::done, "from " + shown},
                          Case{{"import", "missing" + hostile}, exit_status::failed, "missing" + shown + ": cannot open"},
                          Case{{"export", "out" + hostile, "1"}, exit_status::done, "written to out" + shown},
                          Case{{"export", "no-such-dir/" + hostile, "1"}, exit_status::failed, "no-such-dir/" + shown}}) {
        SCOPED_TRACE(c.says);
        EXPECT_EQ(run(c.line), c.status) << err();
        const std::string said = out() + err();
        // Reports are broken to fit the terminal, and a break may fall inside the long name, so
        // the lines are joined before the search.
        EXPECT_THAT(testing::joined_lines(said), HasSubstr(c.says));
        // The newlines that end the report's own lines are allowed, other control bytes are not.
        // The cast matters where char is signed: a byte of 0x80 or more would be negative there
        // and would be counted as a control byte.
        EXPECT_EQ(std::count_if(said.begin(), said.end(), [](char byte) { return byte != '\n' && static_cast<unsigned char>(byte) < 0x20; }), 0)
            << said;
    }
    // Run again because err() holds the last run only, and in the loop that was an export.
    EXPECT_EQ(run({"import", hostile}), exit_status::done);
    // The broken message begins right after the whole one, which takes up the first 296 bytes of
    // the file.
    EXPECT_THAT(err(), HasSubstr("czlib import: " + shown + ": offset 296: "));
}

// --- bounds -------------------------------------------------------------------

TEST_F(Verbs, ImportReportsAtMostTwentyBrokenMessagesAFile) {
    put_file(patch_file, bank_file_bytes(3));
    Bytes file = syx_of({numbered_tone(9)});
    // Each pair of bytes begins a message that the next one cuts off, and the last is cut off by
    // the end of the file, so there are exactly 1000 broken ones after the good tone.
    for (int i = 0; i < 1000; ++i) file.insert(file.end(), {0xF0, 0x44});
    put_file("broken.syx", file);
    ASSERT_EQ(run({"import", "broken.syx"}), exit_status::done) << err();
    std::string report = err();
    std::size_t reports = 0;  // each may take more than one line
    // Counts the reports by the prefix that each begins with. Moving on by one character after a
    // match keeps the search from finding the same one again.
    for (std::size_t at = 0; (at = report.find("czlib import: broken.syx: ", at)) != std::string::npos; ++at) ++reports;
    // Twenty single reports and the line that sums up the rest: 1000 - 20 = 980. The account on
    // standard output still gives the full 1000.
    EXPECT_EQ(reports, 21u);
    EXPECT_THAT(report, HasSubstr("czlib import: broken.syx: and 980 more broken messages skipped\n"));
    EXPECT_THAT(out(), HasSubstr("1 tone added to CZPATCH.DAT as record 4; skipped: 1000 broken messages."));
}

// Standard input that is a regular file is measured as a named file is:
// too long a one is refused before any of it is read.
TEST_F(Verbs, StandardInputPastSixtyFourMebibytesIsRefusedBeforeItIsRead) {
    put_file(patch_file, bank_file_bytes(3));
    put_file("huge.syx", syx_of({numbered_tone(9)}));
    // One byte past the limit. The file still begins with a proper tone, so it is refused for its
    // length and not for its contents.
    std::filesystem::resize_file("huge.syx", (64u << 20) + 1);
    // Stays in place until the test ends, because the lseek below has to ask about the very
    // descriptor that the verb was given.
    Redirected in(STDIN_FILENO, "huge.syx", O_RDONLY);
    EXPECT_EQ(run({"import", "-"}), exit_status::failed);
    EXPECT_EQ(err(),
              "czlib import: standard input: more than 64 MiB: not a tone file; skipped\n"
              "czlib import: no tone found in standard input; nothing was changed\n");
    // A seek by 0 from the current position moves nothing and returns the offset. Reading would
    // have moved it on, so 0 shows that the size alone decided.
    EXPECT_EQ(::lseek(STDIN_FILENO, 0, SEEK_CUR), 0) << "standard input was read before it was refused";
    EXPECT_EQ(file_bytes(patch_file), bank_file_bytes(3));
}

TEST_F(Verbs, InputPastSixtyFourMebibytesIsRefusedAsNoToneFile) {
    put_file(patch_file, bank_file_bytes(3));
    // A file just past the limit (sparse: no disk is used) and a device without end.
    put_file("huge.syx", syx_of({numbered_tone(9)}));
    std::filesystem::resize_file("huge.syx", (64u << 20) + 1);
    // /dev/zero reports no useful size, so the limit has to hold during the reading as well.
    // Restore gets --yes to pass its question, which leaves only the input to stop it.
    for (const std::vector<std::string>& line : std::vector<std::vector<std::string>>{
             {"import", "huge.syx"}, {"import", "/dev/zero"}, {"restore", "--yes", "/dev/zero"}}) {
        SCOPED_TRACE(line.back());
        EXPECT_EQ(run(line), exit_status::failed);
        const std::string refused = "czlib " + line.front() + ": " + line.back() + ": more than 64 MiB: not a tone file";
        // import names the file and goes on with the others: here there are none.
        EXPECT_EQ(err(), line.front() == "import" ? refused + "; skipped\nczlib import: no tone found in " + line.back() +
                                                        "; nothing was changed\n"
                                                  : refused + "\n");
    }
    EXPECT_EQ(file_bytes(patch_file), bank_file_bytes(3));
    EXPECT_FALSE(std::filesystem::exists(patch_backup_file));
    // Speaks of the last run only, the restore, as each run has a new simulated instrument.
    // Nothing may be sent before the input has been accepted as a whole.
    EXPECT_EQ(surroundings->cz1.counts().uploads, 0);

    // Exactly 64 MiB is still accepted, so the limit itself is included. The zeros that fill the
    // file after its one tone do no harm to the import.
    std::filesystem::resize_file("huge.syx", 64u << 20);
    ASSERT_EQ(run({"import", "huge.syx"}), exit_status::done) << err();
    EXPECT_EQ(record(3), numbered_tone(9));
}

// A bank longer than record numbers reach (sparse: no disk is used) is
// refused by name before it is read, by every job that reads it whole.
TEST_F(Verbs, ABankPastTheLastRecordNumberIsRefusedByNameBeforeItIsRead) {
    // The first size is one record more than the 32767 allowed. The second, 4 GiB, no longer fits
    // into 32 bits and would come out as 0 if it were cut down to them.
    const std::uintmax_t sizes[] = {static_cast<std::uintmax_t>(32768) * tone_size, std::uintmax_t{4} << 30};
    put_file("one.syx", syx_of({numbered_tone(1)}));
    for (std::uintmax_t size : sizes) {
        put_file(patch_file, bank_file_bytes(2));
        // Growing the file leaves a hole instead of written data, so even 4 GiB cost next to no
        // disk space, and a verb that read it all would show up by its slowness.
        std::filesystem::resize_file(patch_file, size);
        for (const std::vector<std::string>& line : std::vector<std::vector<std::string>>{
                 {"list"}, {"list", "bank:1"}, {"duplicates"}, {"export", "-", "1"}, {"import", "one.syx"}}) {
            SCOPED_TRACE(line.front() + " of " + std::to_string(size) + " bytes");
            EXPECT_EQ(run(line), exit_status::failed);
            // The number of records in the message is worked out from the size by whole division,
            // so for the first size it reads 32768.
            EXPECT_THAT(testing::joined_lines(err()), HasSubstr("czlib " + line.front() + ": CZPATCH.DAT: refused: it holds " +
                                         std::to_string(size / tone_size) + " records, more than the 32767"));
            EXPECT_TRUE(out().empty());
        }
        EXPECT_EQ(std::filesystem::file_size(patch_file), size);
        EXPECT_FALSE(std::filesystem::exists(patch_backup_file));
    }
}

TEST_F(Verbs, ImportIntoABankWithNoRoomIsRefusedBeforeItIsRead) {
    put_file(patch_file, {});
    // A bank that is exactly full, and therefore valid by itself, unlike those of the test above.
    // Only the one tone to be added takes it past the end.
    std::filesystem::resize_file(patch_file, static_cast<std::uintmax_t>(32767) * tone_size);
    put_file("one.syx", syx_of({numbered_tone(1)}));
    EXPECT_EQ(run({"import", "one.syx"}), exit_status::failed);
    EXPECT_THAT(err(), HasSubstr("would grow to 32768 records, past 32767"));
    EXPECT_FALSE(std::filesystem::exists(patch_backup_file));
}

// --- changes that happen whole or not at all ----------------------------------

TEST_F(Verbs, AnImportOrPullThatFailsPartWayLeavesTheBankAsItWas) {
    // Sixty tones, about as many as the 64 of a pull, so that both cases need far more room than
    // the limit below leaves them.
    put_file("many.syx", syx_of(numbered_tones(100, 60)));
    struct Case {
        std::vector<std::string> line;
        const char* says;
    };
    // The pull says in addition that the tones were read, since there the exchange with the
    // instrument had already succeeded when the storing failed.
    for (const Case& c : {Case{{"import", "many.syx"}, "czlib import: CZPATCH.DAT: cannot write: File too large; the bank is as it was\n"},
                          Case{{"pull"}, "czlib pull: the 64 tones were read but not stored: CZPATCH.DAT: cannot write:\n"
                                         "File too large; the bank is as it was\n"}}) {
        SCOPED_TRACE(c.line[0]);
        // The bank, its backup and the names are all put back for each case, with contents that
        // differ, so each can be checked on its own.
        put_file(patch_file, bank_file_bytes(5, 20));
        put_file(patch_backup_file, bank_file_bytes(2));
        put_file(names_file, Bytes(1024, 'x'));
        {
            // The limit holds for this block only. It has to be gone before the next round writes
            // its files again.
            testing::FullDisk full(2000);  // 27 more records do not fit
            EXPECT_EQ(run(c.line), exit_status::failed);
        }
        EXPECT_THAT(err(), ::testing::EndsWith(c.says));
        EXPECT_EQ(file_bytes(patch_file), bank_file_bytes(5, 20));
        EXPECT_EQ(file_bytes(patch_backup_file), bank_file_bytes(2)) << "a failed change replaced the backup";
        EXPECT_EQ(file_bytes(names_file), Bytes(1024, 'x'));
        // The account of success goes to standard output, so it must stay empty when nothing was
        // stored.
        EXPECT_EQ(out(), "");
    }
}

TEST_F(Verbs, APullWhoseNamesFileFailsSaysTheBankIsStored) {
    // A directory under the name of the names file makes writing the names fail while the bank
    // itself can still be written.
    std::filesystem::create_directory(names_file);
    // Still counts as done, because the tones are what was asked for and they are stored. The
    // names that could not be written are reported on both streams.
    EXPECT_EQ(run({"pull"}), exit_status::done);
    EXPECT_EQ(record_count(), 64u);
    EXPECT_THAT(out(), HasSubstr("into bank 1 of\nCZPATCH.DAT (records 1-64); CZPATCH.NAM not rebuilt.\n"));
    EXPECT_THAT(err(), HasSubstr("czlib pull: the tones are stored in bank 1, but the names were not: CZPATCH.NAM:\n"));
}

// --- one writer at a time -------------------------------------------------------

TEST_F(Verbs, AChangeWaitsForAnotherCzlibAndGivesUpAfterItsTime) {
    put_file(patch_file, bank_file_bytes(3));
    put_file("one.syx", syx_of({numbered_tone(9)}));
    // This other process changes nothing. It only holds the collection, and for longer than the
    // 300 ms that the import is ready to wait.
    testing::OtherCzlib other([](const CollectionWriter&) {}, 5000);
    // The surroundings are made inside run, so the shorter wait can only be set through prepare,
    // which is called after they exist and before the verb starts.
    prepare = [](testing::TestSurroundings& s) { s.lock_wait_time = std::chrono::milliseconds(300); };
    EXPECT_EQ(run({"import", "one.syx"}), exit_status::failed);
    const std::string pid = std::to_string(other.pid());
    // Where the lines break depends on the pid's length.
    EXPECT_THAT(testing::joined_lines(err()), HasSubstr("czlib import: CZPATCH.DAT is being changed by another czlib (pid " +
                                                  pid + "); waiting up to 1 s czlib import: "));
    EXPECT_THAT(testing::joined_lines(err()), ::testing::EndsWith("czlib import: CZPATCH.DAT: not changed: another czlib (pid " +
                                                            pid + ") is still changing CZPATCH.DAT; try again once it is done"));
    EXPECT_EQ(file_bytes(patch_file), bank_file_bytes(3));
}

// A pull fills a whole bank of 64 records, and must choose it from the length that the file has
// once the other process is done. From the five records at the start it would choose records 65 to
// 128, and write over some of the 70 appended.
TEST_F(Verbs, APullStoresAfterWhatAnotherCzlibAppendedMeanwhile) {
    put_file(patch_file, bank_file_bytes(5));
    // The other czlib appends 70 records while the pull is under way.
    testing::OtherCzlib other([](const CollectionWriter& writer) { write_records(writer, RecordIndex(5), numbered_tones(6, 70)); }, 300);
    ASSERT_EQ(run({"pull"}), exit_status::done) << err();
    EXPECT_TRUE(other.finish());
    ASSERT_EQ(record_count(), 192u);
    // Indexes count from 0 and tones from 1, so index 5 holds tone 6 and index 74 holds tone 75.
    // The gap between record 75 and the new bank is not looked at.
    for (int i = 5; i < 75; ++i) EXPECT_EQ(record(i), numbered_tone(i + 1)) << "record " << i + 1;
    EXPECT_EQ(record(128), SimCz1::generated_tone(0));
    EXPECT_THAT(out(), HasSubstr("into bank 3 of\nCZPATCH.DAT (records 129-192)"));
}

// Two processes import into one bank at the same time. If one of them measured the bank before it
// had its turn to write, both would append at the same place and tones would be lost.
TEST_F(Verbs, ImportsRacingInTwoProcessesKeepEveryTone) {
    put_file(patch_file, bank_file_bytes(3));
    constexpr int rounds = 15, per_round = 10;
    // Runs one importer in a child process and returns its pid. The child makes its own
    // surroundings and file names, so the bank is what the two share.
    auto importer = [&](int base) {
        pid_t child = ::fork();
        if (child == 0) {
            int failures = 0;
            for (int round = 0; round < rounds; ++round) {
                put_file("in" + std::to_string(base) + ".syx", syx_of(numbered_tones(base + round * per_round, per_round)));
                testing::TestSurroundings surroundings(1);
                // The comparison is made before the addition, so each import that did not succeed
                // adds one. At most 15 can come together, which fits into an exit status.
                failures += run_verb({"import", "in" + std::to_string(base) + ".syx"}, surroundings) != exit_status::done;
            }
            ::_exit(failures);
        }
        return child;
    };
    // The bases lie far enough apart that no tone occurs twice: the first importer adds 1000 to
    // 1149, the second 5000 to 5149.
    pid_t first = importer(1000), second = importer(5000);
    for (pid_t child : {first, second}) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // The three records at the start and twice 15 rounds of 10 tones, 303 in all.
    EXPECT_EQ(record_count(), 3u + 2 * rounds * per_round) << "one import wrote over the other's records";
    std::set<Tone> kept;
    for (int i = 0; i < static_cast<int>(record_count()); ++i) kept.insert(record(i));
    // The count alone would miss a tone stored twice in place of another. A set drops equal tones,
    // so the same size means that every record is different.
    EXPECT_EQ(kept.size(), record_count());
}

}  // namespace
}  // namespace czlib
