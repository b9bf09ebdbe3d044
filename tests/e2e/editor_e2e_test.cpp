// czlib edit in a real 80 x 24 terminal against the simulated CZ-1 behind a
// pty: what a person sees after a few edits, the edit buffer receiving the
// edited tone once the keys rest and not while a key repeats, w writing the
// record after its backup, q asking about changes, and a signal or a lost
// terminal leaving every file as it was.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/simulated_instrument.h"
#include "e2e/terminal.h"
#include "params/tones.h"
#include "sim/sim_cz1.h"
#include "store/patch_files.h"
#include "support/temp_dir.h"

namespace czlib::e2e {
namespace {

using czlib::testing::apply_edit;
using czlib::testing::file_bytes;
using czlib::testing::initial_tone;
using czlib::testing::put_file;
using Steady = std::chrono::steady_clock;

std::vector<std::uint8_t> bytes_of(std::initializer_list<Tone> tones) {
    std::vector<std::uint8_t> bytes;
    for (const Tone& tone : tones) bytes.insert(bytes.end(), tone.begin(), tone.end());
    return bytes;
}

Tone edited(std::initializer_list<const char*> edits) {
    Tone tone = initial_tone();
    for (const char* edit : edits) EXPECT_TRUE(apply_edit(tone, edit).ok) << edit;
    return tone;
}

long long now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now().time_since_epoch()).count();
}

class EditorEndToEnd : public ::testing::Test {
protected:
    void SetUp() override { put_file("CZPATCH.DAT", bank); }

    void start(std::vector<std::string> args = {"edit", "2"}, int columns = 80, int rows = 24,
               std::vector<std::pair<std::string, std::string>> env = {}) {
        instrument = std::make_unique<SimulatedInstrument>(dir.path(), std::vector<std::string>{"--report-edit-buffer"});
        ASSERT_FALSE(instrument->path().empty());
        TerminalRun run;
        run.directory = dir.path();
        run.rows = rows;
        run.columns = columns;
        run.env = std::move(env);
        run.args = {"--midi=" + instrument->path()};
        run.args.insert(run.args.end(), args.begin(), args.end());
        terminal = std::make_unique<Terminal>(run);
        ASSERT_TRUE(terminal->wait_for_text("Editing ")) << terminal->screen();
    }
    void wait_for_sent() {
        ASSERT_TRUE(terminal->wait_for_text("Sound: sent")) << terminal->screen();
    }
    // Types keys one by one, `apart` between them; returns when each went.
    std::vector<long long> type(std::string_view keys, std::chrono::milliseconds apart = std::chrono::milliseconds(5)) {
        std::vector<long long> sent;
        for (char key : keys) {
            sent.push_back(now_ms());
            terminal->send(std::string(1, key));
            terminal->settle(apart);
        }
        return sent;
    }

    testing::TempDir dir;
    const std::vector<std::uint8_t> bank = bytes_of({testing::numbered_tone(1), initial_tone()});
    std::unique_ptr<SimulatedInstrument> instrument;
    std::unique_ptr<Terminal> terminal;
};

TEST_F(EditorEndToEnd, EditsShowHeardOnceTheKeysRestAndWriteTheRecordAfterItsBackup) {
    start();
    wait_for_sent();
    EXPECT_EQ(terminal->row(1), "Name[INITIAL TONE    ]    Line 1     Octave  0  Modulation none");
    type("l++jj");  // line select 1+1', then down to the vibrato rate
    EXPECT_TRUE(terminal->wait_for_text("Sound: waiting for the keys to rest")) << terminal->screen();
    wait_for_sent();
    // A held key: 40 repeats, 30 a second.
    const std::vector<long long> repeats = type(std::string(40, '+'), std::chrono::milliseconds(33));
    wait_for_sent();
    EXPECT_EQ(terminal->row(1), "Name INITIAL TONE         Line 1+1'  Octave  0  Modulation none");
    EXPECT_EQ(terminal->row(3), "Vibrato Wave 1  Delay  0  Rate[40] Depth  0");
    EXPECT_EQ(terminal->row(22).substr(0, 25), "Editing record 2, changed");
    EXPECT_EQ(terminal->row(24), "j k h l move   + - Left Right change   Tab line   u undo   ? all keys   q quit");
    type("w");
    ASSERT_TRUE(terminal->wait_for_text("Written into record 2, after a backup of the bank")) << terminal->screen();
    type("q");
    auto status = terminal->wait_for_exit();
    ASSERT_TRUE(status && status->code == 0) << terminal->screen();

    const std::vector<Upload> uploads = edit_buffer_uploads(instrument->stop());
    ASSERT_FALSE(uploads.empty());
    EXPECT_EQ(uploads.front().tone, initial_tone()) << "the tone opened is heard first";
    // No upload between two repeats that came closer than the rest apart
    // (a test machine that stalls may leave a longer gap, where one may go).
    for (const Upload& upload : uploads)
        for (std::size_t i = 1; i < repeats.size(); ++i)
            EXPECT_FALSE(repeats[i] - repeats[i - 1] < 150 && upload.at_ms > repeats[i - 1] && upload.at_ms < repeats[i])
                << "an upload while the key repeated, between repeats " << i << " and " << i + 1;
    EXPECT_GE(uploads.back().at_ms, repeats.back() + 140);
    const Tone expected = edited({"line=1+1'", "vibrato.rate=40"});
    EXPECT_EQ(uploads.back().tone, expected) << "the newest tone";
    EXPECT_EQ(file_bytes("CZPATCH.DAT"), bytes_of({testing::numbered_tone(1), expected}));
    EXPECT_EQ(file_bytes("CZPBAK.DAT"), bank);
}

TEST_F(EditorEndToEnd, LeavingWithChangesAsksAndWritesNothing) {
    start();
    type("l+q");
    ASSERT_TRUE(terminal->wait_for_text("leave without them? (y/n)")) << terminal->screen();
    type("n");
    ASSERT_TRUE(terminal->wait_for_text("Still editing")) << terminal->screen();
    type("qy");
    auto status = terminal->wait_for_exit();
    ASSERT_TRUE(status && status->code == 0) << terminal->screen();
    EXPECT_EQ(file_bytes("CZPATCH.DAT"), bank);
    EXPECT_FALSE(std::filesystem::exists("CZPBAK.DAT"));
}

TEST_F(EditorEndToEnd, UndoAndRedoInTheTerminal) {
    start({"edit", "--no-send", "2"});
    type("l+");
    ASSERT_TRUE(terminal->wait_for_text("Editing record 2, changed")) << terminal->screen();
    type("u");
    ASSERT_TRUE(terminal->wait_for_text("Undone: Line Select")) << terminal->screen();
    EXPECT_EQ(terminal->row(22).substr(0, 18), "Editing record 2  ");
    type("\x12");  // Ctrl-R
    ASSERT_TRUE(terminal->wait_for_text("Redone: Line Select")) << terminal->screen();
    EXPECT_EQ(terminal->row(1).substr(26, 10), "Line[2   ]");
    type("uq");  // nothing left unwritten: no question
    auto status = terminal->wait_for_exit();
    ASSERT_TRUE(status && status->code == 0) << terminal->screen();
    EXPECT_EQ(file_bytes("CZPATCH.DAT"), bank);
}

// A record another czlib changed meanwhile is not overwritten by w; W keeps the edit.
TEST_F(EditorEndToEnd, WriteRefusesARecordChangedMeanwhile) {
    start({"edit", "--no-send", "2"});
    type("l+");
    const std::vector<std::uint8_t> changed = bytes_of({testing::numbered_tone(1), testing::numbered_tone(7)});
    put_file("CZPATCH.DAT", changed);
    type("w");
    ASSERT_TRUE(terminal->wait_for_text("record 2 has changed since the editor read it")) << terminal->screen();
    EXPECT_EQ(file_bytes("CZPATCH.DAT"), changed);
    type("W");
    ASSERT_TRUE(terminal->wait_for_text("Written into record 3")) << terminal->screen();
    type("q");
    ASSERT_TRUE(terminal->wait_for_exit());
    EXPECT_EQ(file_bytes("CZPATCH.DAT"),
              bytes_of({testing::numbered_tone(1), testing::numbered_tone(7), edited({"line=2"})}));
    EXPECT_EQ(file_bytes("CZPBAK.DAT"), changed);
}

// c puts the tone as it was into the edit buffer, and c again the edit.
TEST_F(EditorEndToEnd, CompareIsHeardToo) {
    start();
    wait_for_sent();
    type("l+");
    ASSERT_TRUE(terminal->wait_for_text("Sound: waiting")) << terminal->screen();
    wait_for_sent();
    type("c");
    ASSERT_TRUE(terminal->wait_for_text("COMPARING with the tone as it was")) << terminal->screen();
    EXPECT_EQ(terminal->row(1).substr(26, 10), "Line[1   ]");
    wait_for_sent();  // the status said "waiting" once c was taken
    const std::vector<Upload> compared = edit_buffer_uploads(instrument->stop());
    ASSERT_GE(compared.size(), 3u);
    EXPECT_EQ(compared[compared.size() - 2].tone, edited({"line=2"}));
    EXPECT_EQ(compared.back().tone, initial_tone());
}

// A memory downloaded fresh, edited and stored into another memory after
// naming what that one holds and asking; W keeps it in the bank too.
TEST_F(EditorEndToEnd, AMemoryEditedAndSentToAnother) {
    std::vector<std::uint8_t> names(1024, ' ');
    std::string held = "OLD TONE";
    std::copy(held.begin(), held.end(), names.begin() + 9 * 16);  // memory 10 (B2)
    put_file("CZPATCH.NAM", names);
    start({"edit", "--no-send", "--memory=3"});
    const Tone fetched = SimCz1::generated_tone(2);
    ASSERT_TRUE(terminal->wait_for_text("Editing memory 3 (A3) of the CZ-1")) << terminal->screen();
    EXPECT_EQ(terminal->row(1).substr(0, 22), "Name[" + std::string(fetched.begin() + name_offset, fetched.end()) + "]");
    type("w");
    ASSERT_TRUE(terminal->wait_for_text("W writes it into a new one")) << terminal->screen();
    // Unasked: the tone memory 10 held is kept first, as record 3.
    const Tone replaced = SimCz1::generated_tone(9);
    type("s10\r");
    ASSERT_TRUE(terminal->wait_for_text("Sent to memory 10 (B2); its tone " + printable_name(replaced) + " is kept as record 3"))
        << terminal->screen();
    type("q");
    ASSERT_TRUE(terminal->wait_for_exit());
    std::vector<std::uint8_t> expected_names = names;
    std::copy(fetched.begin() + name_offset, fetched.end(), expected_names.begin() + 9 * 16);
    EXPECT_EQ(file_bytes("CZPATCH.NAM"), expected_names);
    std::vector<std::uint8_t> kept = bank;
    kept.insert(kept.end(), replaced.begin(), replaced.end());
    EXPECT_EQ(file_bytes("CZPATCH.DAT"), kept);
}

// With --no-keep nothing is kept, so s asks before it overwrites.
TEST_F(EditorEndToEnd, WithoutKeepingTheEditorAsksBeforeItOverwritesAMemory) {
    std::vector<std::uint8_t> names(1024, ' ');
    std::string held = "OLD TONE";
    std::copy(held.begin(), held.end(), names.begin() + 9 * 16);  // memory 10 (B2)
    put_file("CZPATCH.NAM", names);
    start({"edit", "--no-send", "--no-keep", "--memory=3"});
    ASSERT_TRUE(terminal->wait_for_text("Editing memory 3 (A3) of the CZ-1")) << terminal->screen();
    type("s10\r");
    ASSERT_TRUE(terminal->wait_for_text("Overwrite memory 10 (B2), now \"OLD TONE\", with this tone? (y/n)"))
        << terminal->screen();
    type("y");
    ASSERT_TRUE(terminal->wait_for_text("Sent to memory 10 (B2) of the CZ-1")) << terminal->screen();
    type("q");
    ASSERT_TRUE(terminal->wait_for_exit());
    EXPECT_EQ(file_bytes("CZPATCH.DAT"), bank);
}

// A larger terminal gets taller and wider graphs; without UTF-8 they are plain ASCII.
TEST_F(EditorEndToEnd, TheGraphsUseTheRoomOfALargerTerminal) {
    start({"edit", "--no-send", "2"}, 120, 40);
    ASSERT_TRUE(terminal->wait_for_row(40, "j k h l move   + - Left Right change   Tab line   u undo   ? all keys   q quit"))
        << terminal->screen();
    EXPECT_EQ(terminal->row(38).find("Sound: off"), 110u) << terminal->screen();
    EXPECT_NE(terminal->row(20).find("\u2588"), std::string::npos) << terminal->screen();
    EXPECT_NE(terminal->row(36).find("\u2588"), std::string::npos) << terminal->screen();
    EXPECT_NE(terminal->row(37).find("\u2500"), std::string::npos) << terminal->screen();
    // Made smaller, it is drawn again at once for the new size.
    terminal->resize(100, 30);
    ASSERT_TRUE(terminal->wait_for_row(30, "j k h l move   + - Left Right change   Tab line   u undo   ? all keys   q quit"))
        << terminal->screen();
    EXPECT_EQ(terminal->row(28).find("Sound: off"), 90u) << terminal->screen();
    type("q");
    ASSERT_TRUE(terminal->wait_for_exit());
}

TEST_F(EditorEndToEnd, PlainAsciiWithoutAUtf8Locale) {
    start({"edit", "--no-send", "2"}, 80, 24, {{"LANG", "C"}, {"LC_ALL", "C"}});
    ASSERT_TRUE(terminal->wait_for_text("Sound: off")) << terminal->screen();
    EXPECT_EQ(terminal->row(16).substr(54, 8), ".#####..") << terminal->screen();
    EXPECT_EQ(terminal->row(21).substr(0, 3), "---") << terminal->screen();
    type("q");
    ASSERT_TRUE(terminal->wait_for_exit());
}

// Ctrl-C with changes not written asks what q asks: n goes on editing, y
// leaves with the bank as it was; without changes Ctrl-C ends the run at once.
TEST_F(EditorEndToEnd, CtrlCWithUnwrittenChangesAsksAsQDoes) {
    start();
    type("l++");
    ASSERT_TRUE(terminal->wait_for_text("changed")) << terminal->screen();
    type("\x03");
    ASSERT_TRUE(terminal->wait_for_text("The changes are not written to any record: leave without them? (y/n)"))
        << terminal->screen();
    type("n");
    ASSERT_TRUE(terminal->wait_for_text("Still editing")) << terminal->screen();
    EXPECT_FALSE(terminal->wait_for_exit(0ms).has_value()) << "ended";
    type("\x03");
    ASSERT_TRUE(terminal->wait_for_text("leave without them? (y/n)")) << terminal->screen();
    type("y");
    auto status = terminal->wait_for_exit();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, std::optional<int>(0));
    EXPECT_EQ(file_bytes("CZPATCH.DAT"), bank);

    start();
    ASSERT_TRUE(terminal->wait_for_text("Sound:")) << terminal->screen();
    type("\x03");
    status = terminal->wait_for_exit();
    ASSERT_TRUE(status) << "nothing to lose: Ctrl-C ends the run";
    EXPECT_NE(status->code, std::optional<int>(0));
}

// In a CZ-101 collection, at 80 x 24, the CZ-1's own velocities show as
// "--" and a key that would change one says why it does not.
TEST_F(EditorEndToEnd, ACz101CollectionShowsTheCz1sOwnFieldsAsDashes) {
    start({"--instrument=cz101", "edit", "--no-send", "2"});
    ASSERT_TRUE(terminal->wait_for_text("Velocity Amp --  Wave --  Pitch --")) << terminal->screen();
    type("jjjj");
    EXPECT_TRUE(terminal->wait_for_text("has no velocity 1 amp")) << terminal->screen();
    type("+");
    EXPECT_TRUE(terminal->wait_for_text("kept as it is")) << terminal->screen();
    EXPECT_EQ(terminal->screen().find("changed"), std::string::npos) << terminal->screen();
    type("q");
    ASSERT_TRUE(terminal->wait_for_exit());
}

enum class Ending { terminate, interrupt, hang_up };

class EditorEnding : public EditorEndToEnd, public ::testing::WithParamInterface<Ending> {};

// However the run ends without w, no file changes: not the bank, no backup, no names.
TEST_P(EditorEnding, LeavesEveryFileAsItWas) {
    put_file("CZPATCH.NAM", std::vector<std::uint8_t>(1024, 'N'));
    start();
    type("l++jj+++");
    ASSERT_TRUE(terminal->wait_for_text("changed")) << terminal->screen();
    switch (GetParam()) {
    case Ending::terminate: ::kill(terminal->pid(), SIGTERM); break;
    case Ending::interrupt:
        // The first Ctrl-C asks, as q does, about the changes; a second one ends the run.
        ::kill(terminal->pid(), SIGINT);
        ASSERT_TRUE(terminal->wait_for_text("leave without them? (y/n)")) << terminal->screen();
        ::kill(terminal->pid(), SIGINT);
        break;
    case Ending::hang_up: terminal->hang_up(); break;
    }
    auto status = terminal->wait_for_exit();
    ASSERT_TRUE(status);
    EXPECT_NE(status->code, std::optional<int>(0));
    EXPECT_EQ(file_bytes("CZPATCH.DAT"), bank);
    EXPECT_FALSE(std::filesystem::exists("CZPBAK.DAT"));
    EXPECT_EQ(file_bytes("CZPATCH.NAM"), std::vector<std::uint8_t>(1024, 'N'));
}

INSTANTIATE_TEST_SUITE_P(Editor, EditorEnding, ::testing::Values(Ending::terminate, Ending::interrupt, Ending::hang_up));

}  // namespace
}  // namespace czlib::e2e
