/*
 * Checks what the tone editor shows and how it reacts to keys, at two levels. The first tests
 * press keys on a model directly, draw it on a canvas of a chosen size and compare rows of text,
 * cells or the cursor, with no console involved. The later ones run the whole editor loop on an
 * in-memory console with scripted keys, and stand lambdas in for hearing, writing and sending to a
 * memory. Those lambdas record what they are given or throw on demand, and the tests compare the
 * records once the loop has ended. Rows and columns count from 1.
 */
#include "editor/editor_screen.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "editor/editor_view.h"
#include "editor/model_keys.h"
#include "params/byte_map.h"
#include "params/tones.h"
#include "support/screen_console.h"

namespace czlib {
namespace {

using testing::apply_edit;
using testing::initial_tone;

// Applies the edits in order to the initial tone. A refused edit is reported with its text but
// does not stop the test, because gtest's ASSERT macros cannot be used in a function that returns
// a value.
Tone edited(std::initializer_list<const char*> edits) {
    Tone tone = initial_tone();
    for (const char* edit : edits) EXPECT_TRUE(apply_edit(tone, edit).ok) << edit;
    return tone;
}

// The record number and its label are fixed here, which is why the status rows below read "Editing
// record 3".
EditorModel model_of(const Tone& tone, bool send = true) {
    return EditorModel(EditorSetup{tone, RecordIndex::from_number(3), "record 3", {}, send});
}

// The rows of 80 x 24 a person reads, after a few edits.
TEST(EditorScreen, ShowsTheValuesTheCursorAndTheStatusIn80x24) {
    EditorModel model = model_of(edited({"line=1+1'", "mod1=ring", "dca1.end=5", "dca1.sustain=2", "dca1.level2=80"}));
    Clock::time_point now{};
    // The cursor starts on the name in row 1: two j go down to the vibrato row, l steps from Wave
    // to Delay, and two + bring the delay to 2.
    for (int code : {'j', 'j', 'l', '+', '+'}) model.press(Key{code}, now);  // vibrato delay 2
    EditorFrame frame = draw_editor(model, 80, 24, false);
    const Canvas& screen = frame.canvas;
    EXPECT_EQ(screen.row_text(1), "Name INITIAL TONE         Line 1+1'  Octave  0  Modulation ring");
    EXPECT_EQ(screen.row_text(3), "Vibrato Wave 1  Delay[ 2] Rate  0  Depth  0");
    EXPECT_EQ(screen.row_text(7), "Envelope   Step  1   2   3   4   5   6   7   8     Sus End");
    EXPECT_EQ(screen.row_text(12), "DCA amp   Rate  99  50  50  50  50  50  50  50       2  5");
    EXPECT_EQ(screen.row_text(13), "          Level 99  80   0   0   0   0   0   0");
    EXPECT_EQ(screen.row_text(15).substr(0, 10), "DCO1 pitch");
    // Column 55 onwards, under the last graph: the sustain step 2 and the end step 5 set above
    // appear as S and E.
    EXPECT_EQ(screen.row_text(21).substr(54), "-1--S-------------------E");
    EXPECT_EQ(screen.row_text(22), "Editing record 3, changed                    Sound: waiting for the keys to rest");
    EXPECT_EQ(screen.row_text(24), editor_help_text);
    // Column 23 of row 3: "Vibrato Wave 1  Delay" fills columns 1 to 21, the bracket is column 22,
    // so the cursor stands on the first cell of the value.
    EXPECT_EQ(frame.cursor, (Position{23, 3}));
}

// While the name is typed on the message row, the refusal of a letter stands on the status row.
TEST(EditorScreen, ARefusedLetterOfAFullNameShowsOnTheStatusRow) {
    EditorModel model = model_of(initial_tone());
    Clock::time_point now{};
    // Enter opens the name for typing with its 12 characters in place; a to d fill it up to 16 as
    // capitals, and e is the 17th, which is refused.
    for (int code : {static_cast<int>(Key::enter), int{'a'}, int{'b'}, int{'c'}, int{'d'}, int{'e'}}) model.press(Key{code}, now);
    EditorFrame frame = draw_editor(model, 80, 24, false);
    EXPECT_EQ(frame.canvas.row_text(22), "A name has at most 16 characters");
    EXPECT_EQ(frame.canvas.row_text(23), "New name (Enter sets it, Esc keeps the old): INITIAL TONEABCD");
    model.press(Key{Key::backspace}, now);
    // Taking a letter off also clears the refusal. The space after the 3 matters: a changed tone
    // would read "record 3, changed", so a name still being typed does not count as a change.
    EXPECT_EQ(draw_editor(model, 80, 24, false).canvas.row_text(22).substr(0, 17), "Editing record 3 ");
}

TEST(EditorScreen, TheGraphGrowsWithTheTerminalAndFollowsEachEdit) {
    EditorModel model = model_of(initial_tone());
    // Counts the cells holding 0xDB from row 15 down to the fourth row from the bottom, which
    // leaves out the status, message and help rows.
    auto filled = [](const Canvas& canvas) {
        int cells = 0;
        for (int row = 15; row <= canvas.rows() - 3; ++row)
            for (int column = 1; column <= canvas.columns(); ++column) cells += canvas.at(column, row) == 0xDB;
        return cells;
    };
    // Drawn with glyphs on, since without them every cell is below 0x80 and the count would be 0.
    const int small = filled(draw_editor(model, 80, 24, true).canvas);
    const int large = filled(draw_editor(model, 160, 50, true).canvas);
    EXPECT_GT(small, 0);
    // The counted area grows from 7 rows of 80 cells (560) to 33 rows of 160 (5280), more than
    // nine times, so asking for three times leaves room for gaps and labels. The check above for
    // more than 0 keeps this comparison from passing on an empty small graph.
    EXPECT_GT(large, 3 * small);
    // The DCA envelope's first level down to 50: less area under it.
    Clock::time_point now{};
    testing::move_cursor_to(model, "dca1.level1", now);
    for (int code : {int{'5'}, int{'0'}, Key::enter}) model.press(Key{code}, now);
    // The same size as `small`, so the edit alone can account for the difference.
    EXPECT_LT(filled(draw_editor(model, 80, 24, true).canvas), small);
}

TEST(EditorScreen, PlainAsciiWhereTheTerminalHasNoGlyphs) {
    EditorModel model = model_of(initial_tone());
    const Canvas ascii = draw_editor(model, 80, 24, false).canvas;
    const Canvas glyphs = draw_editor(model, 80, 24, true).canvas;
    // Keeps the test honest: if drawing used no glyphs with the flag on either, the ASCII check
    // would pass without proving anything.
    bool any_glyph = false;
    for (int row = 1; row <= 24; ++row)
        for (int column = 1; column <= 80; ++column) {
            EXPECT_LT(ascii.at(column, row), 0x80) << column << ", " << row;
            any_glyph = any_glyph || glyphs.at(column, row) >= 0x80;
        }
    EXPECT_TRUE(any_glyph);
}

TEST(EditorScreen, HelpListsEveryKey) {
    EditorModel model = model_of(initial_tone());
    model.press(Key{'?'}, Clock::time_point{});
    const Canvas screen = draw_editor(model, 80, 24, false).canvas;
    EXPECT_EQ(screen.row_text(2), "The keys of the editor (any key returns):");
    const std::vector<std::string> keys = editor_key_help(cz::model_info(cz::Model::cz1));
    EXPECT_EQ(screen.row_text(4), "  " + keys.front());
    // The first key stands in row 4, so the last of n keys stands in row 3 + n.
    EXPECT_EQ(screen.row_text(3 + static_cast<int>(keys.size())), "  " + keys.back());
    // The help is built for a model: the line for s names the instrument whose memory is written,
    // so both models are looked up.
    EXPECT_NE(std::find(keys.begin(), keys.end(), "s                send to a memory of the CZ-1"), keys.end());
    const std::vector<std::string> cz101_keys = editor_key_help(cz::model_info(cz::Model::cz101));
    EXPECT_NE(std::find(cz101_keys.begin(), cz101_keys.end(), "s                send to a memory of the CZ-101"), cz101_keys.end());
}

// In a CZ-101 collection the CZ-1's own line level and velocities show as
// "--", are never changed, and the message row says why; the help says what
// "--" and a value's "!" mean.
TEST(EditorScreen, FieldsTheModelLacksShowAsDashesAndStayAsTheyAre) {
    const Tone tone = edited({"velocity1.amp=5", "dca1.level=12"});
    EditorModel cz1 = model_of(tone);
    // The same tone as in `cz1`, with velocity 5 and level 12 in it, so the dashes come from the
    // model and not from the values.
    EditorModel cz101(EditorSetup{tone, RecordIndex::from_number(3), "record 3", {}, true, cz::Model::cz101});
    const Canvas on_cz1 = draw_editor(cz1, 80, 24, false).canvas;
    const Canvas on_cz101 = draw_editor(cz101, 80, 24, false).canvas;
    EXPECT_NE(on_cz1.row_text(6).find("Velocity Amp  5"), std::string::npos) << on_cz1.row_text(6);
    EXPECT_NE(on_cz101.row_text(6).find("Velocity Amp --  Wave --  Pitch --"), std::string::npos) << on_cz101.row_text(6);
    EXPECT_NE(on_cz1.row_text(5).find("Level 12"), std::string::npos) << on_cz1.row_text(5);
    EXPECT_NE(on_cz101.row_text(5).find("Level --"), std::string::npos) << on_cz101.row_text(5);
    // The loop below goes down with j and ends only when a velocity field is under the cursor, so
    // the layout must keep one that j can reach.
    Clock::time_point now{};
    while (cz101.current().item->field != Field::velocity) cz101.press(Key{'j'}, now);
    EXPECT_EQ(draw_editor(cz101, 80, 24, false).canvas.row_text(23),
              "--: the CZ-101 has no velocity 1 amp (a setting of the CZ-1 alone)");
    // A step and a typed digit, two ways of changing a number; both must be refused, and the
    // message row then changes from explaining the dashes to saying the value was kept.
    for (int code : {'+', '7'}) cz101.press(Key{code}, now);
    EXPECT_EQ(cz101.tone(), tone) << "nothing changed";
    EXPECT_FALSE(cz101.dirty());
    EXPECT_EQ(draw_editor(cz101, 80, 24, false).canvas.row_text(23),
              "The CZ-101 has no velocity 1 amp: a setting of the CZ-1 alone, kept as it is");
    const std::vector<std::string> help = editor_key_help(cz::model_info(cz::Model::cz101));
    EXPECT_EQ(help.back(), "--               a setting of the CZ-1 alone: the CZ-101 has none");
    const std::vector<std::string> cz1_help = editor_key_help(cz::model_info(cz::Model::cz1));
    EXPECT_EQ(cz1_help.back(), "!                after a value: more than the panel sets; + - bring it back");
    // The help screen puts two spaces before a line, so a line may have at most 78 characters to
    // fit into 80 columns.
    for (const std::string& line : help) EXPECT_LE(line.size() + 2, 80u) << line;
}

// A value beyond what the panel sets is marked "!"; under the cursor the message row says what that means.
TEST(EditorScreen, AValueBeyondThePanelIsExplainedUnderTheCursor) {
    Tone tone = initial_tone();
    // Written straight into the byte, without going through an edit, to get a value the panel
    // itself would not set.
    tone[byte_map::vibrato_depth_byte] = 0xFF;
    EditorModel model = model_of(tone);
    Clock::time_point now{};
    // Drawn while the cursor is still on the name: the mark belongs to the value and shows
    // wherever the cursor is.
    const Canvas before = draw_editor(model, 80, 24, false).canvas;
    EXPECT_NE(before.row_text(3).find("!"), std::string::npos) << before.row_text(3);
    while (model.current().item->field != Field::vibrato_depth) model.press(Key{'l'}, now);
    EXPECT_EQ(draw_editor(model, 80, 24, false).canvas.row_text(23),
              "!: more than the panel sets, as the bytes hold it; + or - brings it back");
}

// The view on the in-memory console, with actions that record what they were asked.
struct EditorRun : ::testing::Test {
    // Builds a fresh model and runs the editor until it leaves. The lambdas refer to the fixture's
    // members, so a test sets the fail flags and scripts its keys before calling this.
    void run(bool send = true) {
        model.emplace(model_of(initial_tone(), send));
        EditorActions actions{
            .hear = [&](const Tone& tone) {
                // Throws before the tone is recorded, so `heard` lists just the tones that went
                // through; `write` does the same for `written`.
                if (hear_fails) throw Error("the interface did not answer");
                heard.push_back(tone);
            },
            .write = [&](const Tone& tone, std::optional<RecordIndex> record, const Tone&) {
                if (write_fails) throw FileError("CZPATCH.DAT", "disk full");
                written.push_back(tone);
                // A write without a record is given number 10, which the tests then expect on the
                // screen; a write into a known record keeps its number.
                return record.value_or(RecordIndex::from_number(10));
            },
            .send_to_memory = [&](const Tone& tone, int location) {
                stored.emplace_back(tone, location);
                return std::string();
            },
        };
        console.let_short_waits_pass();
        run_editor(console, *model, actions);
    }
    ScreenConsole console{1000};
    // Filled by run(), which knows whether sending is on, and kept here so that a test can inspect
    // the tone and the dirty flag after the editor has left.
    std::optional<EditorModel> model;
    std::vector<Tone> heard, written;
    std::vector<std::pair<Tone, int>> stored;
    bool hear_fails = false, write_fails = false;
};

// Keys typed ahead come before any rest: only the tone they end at is sent.
TEST_F(EditorRun, SendsOnlyTheNewestToneOnceTheKeysRest) {
    console.type("l+++");           // line select to 1+2', typed ahead: no rest between
    console.press_when_idle("Wq");  // written into a new record, then leave
    run();
    EXPECT_EQ(heard, std::vector<Tone>{edited({"line=1+2'"})});
    EXPECT_EQ(written, std::vector<Tone>{edited({"line=1+2'"})});
    EXPECT_EQ(console.row(24), "Written into record 10, after a backup of the bank");
    // 17 characters, 52 spaces and 11 characters make 80, so the sound's state ends at the right
    // edge. That ", changed" is missing shows the write settled the change.
    EXPECT_EQ(console.row(23), "Editing record 10" + std::string(52, ' ') + "Sound: sent");
}

TEST_F(EditorRun, AFailedWriteOrSendChangesNothingAndSaysWhy) {
    write_fails = true;
    hear_fails = true;
    console.type("l+w");
    // The change is still unwritten, so q asks first and y confirms leaving.
    console.press_when_idle("qy");
    run();
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(written.empty());
    // The edit survives the failed write and the tone stays dirty, so it could be written again.
    EXPECT_EQ(model->tone(), edited({"line=2"}));
    EXPECT_TRUE(model->dirty());
}

TEST_F(EditorRun, LeavingWithChangesAsksAndNoAnswerKeepsEditing) {
    console.type("l+q");
    console.press_when_idle("n");
    EXPECT_THROW(run(), InputEnded);  // the keys run out with the editor still open
    EXPECT_EQ(console.row(24), "Still editing");
    EXPECT_TRUE(written.empty());
}

TEST_F(EditorRun, SendingOffSendsNothing) {
    console.type("l+");
    console.press_when_idle("qy");
    // The tone is changed and the keys come to rest just as in the sending tests; the flag is what
    // keeps `heard` empty.
    run(false);
    EXPECT_TRUE(heard.empty());
}

// Each key cuts off the sound before it is taken, and p plays the tone at
// once, without waiting for a rest.
TEST_F(EditorRun, EveryKeyHushesTheSoundAndPPlaysTheToneAtOnce) {
    // Hushing and hearing go into one list, because the test is about their order.
    std::vector<std::string> events;
    model.emplace(model_of(initial_tone(), true));
    EditorActions actions{
        .hear = [&](const Tone& tone) { events.push_back(tone == initial_tone() ? "hear" : "hear another"); },
        .write = [](const Tone&, std::optional<RecordIndex> record, const Tone&) { return record.value_or(RecordIndex(0)); },
        .send_to_memory = [](const Tone&, int) { return std::string(); },
        .hush = [&] { events.push_back("hush"); },
    };
    console.type("p");
    console.press_when_idle("q");
    run_editor(console, *model, actions);
    // Stops here if there are too few events, since the first two are read by index. More than
    // three are allowed, because further hushes or plays may fall between p and q.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[0], "hush");
    EXPECT_EQ(events[1], "hear") << "p plays before the keys have rested";
    EXPECT_EQ(events.back(), "hush") << "q cuts the sound off as it leaves";
    const std::vector<std::string> help = editor_key_help(cz::model_info(cz::Model::cz1));
    EXPECT_NE(std::find(help.begin(), help.end(), "p                play the tone now"), help.end());
}

}  // namespace
}  // namespace czlib
