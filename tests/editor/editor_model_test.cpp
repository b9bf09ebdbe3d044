/*
 * Drives the editor model with key codes, as a terminal would, and checks the tone bytes, cursor,
 * messages and requests that come out. Session holds the model and a hand-moved clock, so waiting
 * for a send takes no real time; edited() builds the expected tone through text edits, a second
 * route that doesn't use keys. The model asks for outside work by returning an EditorRequest and
 * is told the result afterwards through written() or sent_to_memory(). Its send scheduler has a
 * similar cycle: take_due() hands out a tone, and finished() must follow before another one can
 * go. The last test steps the fields of generated tones away and back.
 */
#include "editor/editor_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "params/text.h"
#include "editor/model_keys.h"
#include "params/tones.h"
#include "sim/sim_cz1.h"

namespace czlib {
namespace {

using namespace std::chrono_literals;
using testing::apply_edit;
using testing::initial_tone;

// Plain int codes, so that arrows and character literals can stand in the same key list.
constexpr int up = Key::up, down = Key::down, left = Key::left, right = Key::right;

// A model of the initial tone from record 3, driven key by key on a clock
// that moves 1 ms a key unless told otherwise.
struct Session {
    // With send false the scheduler starts switched off, and edits wait until the m key turns it
    // on.
    explicit Session(Tone tone = initial_tone(), bool send = true)
        : model(EditorSetup{tone, RecordIndex::from_number(3), "record 3", {}, send}) {}

    // The clock moves before each press, so afterwards now is the time of the last key and rest
    // times can be counted from it. Only the last key's request is returned: a test that cares
    // about a request has to end its list with the key that makes it.
    EditorRequest keys(std::vector<int> codes, std::chrono::milliseconds apart = 1ms) {
        EditorRequest last;
        for (int code : codes) {
            now += apart;
            last = model.press(Key{code}, now);
        }
        return last;
    }
    // Each character is pressed as a key, so commands count too: "s12" is the command s followed
    // by the digits 1 and 2 in its prompt.
    EditorRequest typed(std::string_view text) {
        std::vector<int> codes(text.begin(), text.end());
        return keys(codes);
    }
    void go_to(std::string_view script) { testing::move_cursor_to(model, script, now); }

    // Starts at the clock's zero point. Tests add to it or pass a later time to take_due();
    // nothing here reads the real time.
    Clock::time_point now{};
    // The constructor does not hand this table to the model. A test that needs memory names fills
    // it first and then assigns a new model built with it.
    NameTable setup_names{};
    EditorModel model;
};

// A refused edit is reported with its text and the rest are still applied. EXPECT is used because
// gtest's ASSERT macros return without a value and can't stand in a function that returns a Tone.
Tone edited(std::vector<std::string_view> edits) {
    Tone tone = initial_tone();
    for (std::string_view edit : edits) EXPECT_TRUE(apply_edit(tone, edit).ok) << edit;
    return tone;
}

struct KeysCase {
    const char* what;
    const char* start;  // the item the cursor is taken to first
    std::vector<int> keys;
    // Empty where the keys must leave the tone as it was.
    std::vector<std::string_view> edits;  // the same change written as script items
    const char* cursor_item;
};

class KeySequences : public ::testing::TestWithParam<KeysCase> {};

// Each sequence gives exactly the bytes of the same edit made through the
// items, and leaves the cursor where the keys took it.
TEST_P(KeySequences, GiveTheBytesOfTheSameEditAsItems) {
    const KeysCase& c = GetParam();
    Session session;
    session.go_to(c.start);
    session.keys(c.keys);
    // Whole tones are compared, so a key that also disturbs some other byte fails here.
    EXPECT_EQ(session.model.tone(), edited(c.edits));
    EXPECT_EQ(session.model.current().item->script, c.cursor_item);
}

// Two pages and one step up take the fine detune from 0 to 21, so a page is 10 there. In the
// sustain case five steps down bring the end from 8 to 3; h then moves to the sustain, and its
// second step up lands on 4 because 3 is now the end. 0x12 is the redo key.
INSTANTIATE_TEST_SUITE_P(
    Editor, KeySequences,
    ::testing::Values(
        KeysCase{"line select up twice", "name", {'l', '+', right}, {"line=1+1'"}, "line"},
        KeysCase{"octave down", "name", {'l', 'l', '-'}, {"octave=-1"}, "octave"},
        KeysCase{"fine detune by pages", "name", {down, 'l', 'l', 'l', Key::page_up, Key::page_up, '+'},
                 {"detune.fine=21"}, "detune.fine"},
        KeysCase{"typed vibrato depth", "name", {'j', 'j', 'l', 'l', 'l', '4', '2', Key::enter}, {"vibrato.depth=42"},
                 "vibrato.depth"},
        KeysCase{"a move ends a typed value unused", "name", {'j', 'j', '4', 'k'}, {}, "detune.sign"},
        KeysCase{"down the rows to the envelope", "name", {'j', 'j', 'j', 'j', 'j', left}, {"dco1.rate2=49"},
                 "dco1.rate2"},
        KeysCase{"page down stops at the low end", "dca1.level", {Key::page_down, Key::page_down}, {"dca1.level=1"},
                 "dca1.level"},
        KeysCase{"line 2 by Tab", "dco1.wave1", {'\t', '+', '+'}, {"dco2.wave1=3"}, "dco2.wave1"},
        KeysCase{"typed level of step 2", "dca1.level1", {'l', '3', '0', Key::enter}, {"dca1.level2=30"},
                 "dca1.level2"},
        KeysCase{"sustain passes over the end step", "dcw1.end", {'-', '-', '-', '-', '-', 'h', '+', '+'},
                 {"dcw1.end=3", "dcw1.sustain=4"}, "dcw1.sustain"},
        KeysCase{"up, undone, redone", "dco1.rate2", {'+', 'u', 0x12}, {"dco1.rate2=51"}, "dco1.rate2"},
        KeysCase{"up at the top end changes nothing", "dca1.keyfollow", {'9', Key::enter, '+', up}, {"dca1.keyfollow=9"},
                 "vibrato.depth"}));

TEST(EditorModel, ANameIsTypedAfterEnterInUpperCase) {
    Session session;
    session.keys({Key::enter});
    // Enter opens the prompt with the present name in it. INITIAL TONE has 12 letters, so the last
    // four backspaces meet an empty field and must do nothing.
    for (int i = 0; i < 16; ++i) session.keys({Key::backspace});
    session.typed("soft pad");
    EXPECT_EQ(session.model.prompt(), "New name (Enter sets it, Esc keeps the old): SOFT PAD");
    session.keys({Key::enter});
    EXPECT_EQ(session.model.tone(), edited({"name=SOFT PAD"}));
    EXPECT_TRUE(session.model.dirty());
}

// A letter past the sixteenth is refused, and the refusal is said, not swallowed.
TEST(EditorModel, AFullNameSaysALetterIsRefused) {
    Session session;
    session.keys({Key::enter});
    // The 12 letters of INITIAL TONE and these four fill the 16 exactly, so there is no message
    // yet; the next letter is the first one too many.
    session.typed("abcd");
    EXPECT_EQ(session.model.message(), "");
    session.typed("e");
    EXPECT_EQ(session.model.prompt(), "New name (Enter sets it, Esc keeps the old): INITIAL TONEABCD");
    EXPECT_EQ(session.model.message(), "A name has at most 16 characters");
    session.keys({Key::backspace});
    EXPECT_EQ(session.model.message(), "");
}

TEST(EditorModel, RefusedValuesLeaveTheToneAndSayWhy) {
    Session session;
    const Tone before = session.model.tone();
    session.go_to("dca1.level");
    session.typed("99");
    session.keys({Key::enter});
    EXPECT_EQ(session.model.message(), "DCA 1 Level takes 1-15");
    // The initial tone's envelope ends at step 8, and the level of the end step is fixed at 0, so
    // even a value inside the usual range is refused.
    session.go_to("dca1.level8");
    session.typed("1");
    session.keys({Key::enter});
    EXPECT_EQ(session.model.message(), "the end step's level is 0");
    // The initial tone has line select 1, which allows no modulation.
    session.go_to("mod1");
    session.keys({'+'});
    EXPECT_EQ(session.model.message(), "modulation needs line select 1+1' or 1+2'");
    EXPECT_EQ(session.model.tone(), before);
    EXPECT_FALSE(session.model.dirty());
}

// Every item of both lines is on screen, each once.
TEST(EditorModel, TheLayoutsShowEveryItemOnce) {
    std::vector<int> seen(items().size());
    for (int line : {1, 2}) {
        // The pointer difference gives the item's index, which works only because the layouts
        // point into the items() table itself and not at copies.
        for (const FieldPlace& field : editor_layout(line).fields)
            if (field.item->line == 0 || field.item->line == line || field.item->script == "mod1")
                ++seen[static_cast<std::size_t>(field.item - items().data())];
    }
    for (std::size_t i = 0; i < seen.size(); ++i) {
        int expected = items()[i].line == 0 || items()[i].script == "mod1" ? 2 : 1;
        EXPECT_EQ(seen[i], expected) << items()[i].script;
    }
}

TEST(EditorModel, UndoAndRedoWalkTheWholeHistory) {
    Session session;
    const Tone start = session.model.tone();
    session.keys({'l', '+'});
    session.go_to("detune.note");
    session.keys({'+', '+'});
    session.go_to("vibrato.delay");
    session.typed("7");
    session.keys({Key::enter});
    const Tone end = session.model.tone();
    EXPECT_EQ(end, edited({"line=2", "detune.note=2", "vibrato.delay=7"}));
    // The history has four steps: line select, two presses on the detune note, and the typed
    // delay, where 7 and Enter count as one. These three undos take back the delay and both note
    // presses, leaving the line select for the next.
    session.keys({'u', 'u', 'u'});
    EXPECT_EQ(session.model.message(), "Undone: Detune Note");
    session.keys({'u'});
    EXPECT_EQ(session.model.message(), "Undone: Line Select");
    EXPECT_EQ(session.model.current().item->script, "line") << "the cursor goes where the change was made";
    EXPECT_EQ(session.model.tone(), start);
    session.keys({'u'});
    EXPECT_EQ(session.model.message(), "Nothing to undo");
    EXPECT_FALSE(session.model.dirty());
    // One redo for each of the four steps, oldest first.
    session.keys({0x12, 0x12, 0x12, 0x12});
    EXPECT_EQ(session.model.tone(), end);
    // A new edit after an undo drops what could have been redone.
    session.keys({'u', 'h', '+', 0x12});
    EXPECT_EQ(session.model.message(), "Nothing to redo");
}

// Edited and edited back by other keys, a tone is byte for byte the one it was.
TEST(EditorModel, EditedBackIsByteIdentical) {
    Tone tone = edited({"line=1+2'", "mod1=ring", "dcw1.keyfollow=4", "vibrato.rate=31", "dca2.sustain=3"});
    tone[6] = 0x21;  // a companion the panel would not write for this delay: kept until the delay changes
    Session session(tone);
    session.go_to("vibrato.rate");
    session.keys({'+', '-', Key::page_up, Key::page_down});
    session.go_to("dcw1.keyfollow");
    session.keys({'+', '+', '-', '-'});
    session.go_to("mod1");
    session.keys({'-', '+'});
    session.keys({'\t'});
    session.go_to("dca2.sustain");
    // Five steps up and five down. The sustain returns to 3 only if the end step is skipped in the
    // same way in both directions.
    session.keys({'+', '-', '-', '+', '+', '+', '+', '-', '-', '-'});  // past the end step and back
    session.go_to("dca2.rate1");
    // Typed to 5, up to 6, a page up and down again, back to 5, then typed to 99, the rate the
    // tone began with.
    session.keys({'5', Key::enter, '+', Key::page_up, Key::page_down, '-', '9', '9', Key::enter});
    EXPECT_EQ(session.model.current().item->script, "dca2.rate1");
    EXPECT_EQ(session.model.tone(), tone);
    // Repeats the comparison byte by byte so that a failure names the byte that differs.
    for (std::size_t i = 0; i < tone_size; ++i) EXPECT_EQ(session.model.tone()[i], tone[i]) << "byte " << i;
    // Dirty depends on the bytes, not on whether edits were made: a tone brought back to its old
    // contents has nothing to write.
    EXPECT_FALSE(session.model.dirty());
}

TEST(EditorModel, CompareShowsAndSendsTheToneAsItWas) {
    Session session;
    // Stepping does nothing on the name field, where the cursor starts, so the real edit below has
    // to move to the line select first.
    session.keys({'+'});  // the name field: refused
    session.keys({'l', '+'});
    const Tone edited_tone = session.model.tone();
    session.now += 1s;
    // This send has to be taken and finished first; otherwise the wire would stay busy and the
    // compare below could send nothing.
    ASSERT_TRUE(session.model.sender().take_due(session.now));
    session.model.sender().finished(true);
    session.keys({'c'});
    // Comparing changes what shown() returns and what is sent, while tone() keeps the edited bytes
    // for the return.
    EXPECT_EQ(session.model.shown(), session.model.original());
    session.keys({'+'});
    EXPECT_EQ(session.model.tone(), edited_tone) << "no edit while comparing";
    session.now += 1s;
    EXPECT_EQ(session.model.sender().take_due(session.now), session.model.original());
    session.model.sender().finished(true);
    session.keys({'c'});
    session.now += 1s;
    EXPECT_EQ(session.model.sender().take_due(session.now), edited_tone);
}

TEST(EditorModel, LeavingWithChangesAsks) {
    Session clean;
    // Without changes q leaves at once; the question is asked only when something would be lost.
    EXPECT_EQ(clean.keys({'q'}).kind, EditorRequest::Kind::leave);
    Session session;
    session.keys({'l', '+'});
    EXPECT_EQ(session.keys({'q'}).kind, EditorRequest::Kind::none);
    EXPECT_EQ(session.model.prompt(), "The changes are not written to any record: leave without them? (y/n) ");
    // Any request here would end the editor, so n must both give none and close the prompt.
    EXPECT_EQ(session.keys({'n'}).kind, EditorRequest::Kind::none);
    EXPECT_EQ(session.model.prompt(), "");
    session.keys({'q'});
    EXPECT_EQ(session.keys({'y'}).kind, EditorRequest::Kind::leave);
}

TEST(EditorModel, WritingAndSendingToAMemoryAreRequestedAfterTheirQuestions) {
    Session session;
    std::string_view held = "BRASS 1         ";
    // Entries count from 0, so 11 is memory 12. The held name is padded with blanks to 16
    // characters, and the question below shows it without them.
    std::copy(held.begin(), held.end(), name_entry(session.setup_names, 11).begin());
    session.model = EditorModel(EditorSetup{initial_tone(), RecordIndex::from_number(3), "record 3", session.setup_names, true});
    session.keys({'l', '+'});
    EXPECT_EQ(session.keys({'w'}).kind, EditorRequest::Kind::write_record);
    // The request only asks for the writing. The caller does it and reports the record back, after
    // which the tone counts as unchanged.
    session.model.written(RecordIndex::from_number(3));
    EXPECT_FALSE(session.model.dirty());
    EXPECT_EQ(session.keys({'W'}).kind, EditorRequest::Kind::write_new_record);
    session.typed("s12");
    session.keys({Key::enter});
    EXPECT_EQ(session.model.prompt(), "Overwrite memory 12 (B4), now \"BRASS 1\", with this tone? (y/n) ");
    EditorRequest request = session.keys({'y'});
    EXPECT_EQ(request.kind, EditorRequest::Kind::send_to_memory);
    // The panel's 12 is location 11 on this model, as its locations count from 0.
    EXPECT_EQ(request.memory, 11);
    session.typed("s65");
    EXPECT_EQ(session.keys({Key::enter}).kind, EditorRequest::Kind::none);
    EXPECT_EQ(session.model.message(), "The memories are 1-64: nothing sent");
}

TEST(EditorModel, SendingToAMemoryReadsTheModelsPanelNumbers) {
    struct Case {
        cz::Model model;
        const char* typed;
        // The location expected in the request, which differs from the panel number: memory 5 of
        // the CZ-101 is 0x20 + 4 = 0x24, D8 of the CZ-5000 is the 32nd and so 0x20 + 31 = 0x3F,
        // and 96 of the CZ-230S is 0x60, the same number.
        int location;  // -1: refused
        const char* says;
    };
    const Case cases[] = {
        {cz::Model::cz101, "5", 0x24, "Overwrite memory 5, now \"BRASS 1\", with this tone? (y/n) "},
        {cz::Model::cz101, "17", -1, "The memories are 1-16: nothing sent"},
        {cz::Model::cz5000, "D8", 0x3F, "Overwrite memory D8, now \"\", with this tone? (y/n) "},
        {cz::Model::cz230s, "96", 0x60, "Overwrite memory 96, now \"PAD\", with this tone? (y/n) "},
        {cz::Model::cz230s, "1", -1, "The memories are 96-99: nothing sent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(cz::model_info(c.model).name) + " " + c.typed);
        Session session;
        // The entries of memory 5 of a CZ-101 and of memory 96 of a CZ-230S.
        session.setup_names.fill(' ');
        // Table entries count from the model's first memory, not by panel number or location:
        // entry 4 is the CZ-101's fifth memory, entry 0 the CZ-230S's 96. The blanks filled in
        // before pad these short names, and an entry left blank is shown as "", as for D8.
        for (auto [entry, held] : {std::pair{4, std::string_view("BRASS 1")}, std::pair{0, std::string_view("PAD")}})
            std::copy(held.begin(), held.end(), name_entry(session.setup_names, entry).begin());
        session.model = EditorModel(EditorSetup{initial_tone(), std::nullopt, "memory 1", session.setup_names, true, c.model});
        session.typed("s");
        EXPECT_EQ(session.model.prompt(), "Send to which memory of the " + std::string(cz::model_info(c.model).name) + " (" +
                                              cz::memory_range(cz::model_info(c.model), "-") + ")? ");
        session.typed(c.typed);
        session.keys({Key::enter});
        // A refused number ends the prompt with a message and asks no question, so there is
        // nothing to confirm.
        if (c.location < 0) {
            EXPECT_EQ(session.model.message(), c.says);
            continue;
        }
        EXPECT_EQ(session.model.prompt(), c.says);
        const EditorRequest request = session.keys({'y'});
        EXPECT_EQ(request.kind, EditorRequest::Kind::send_to_memory);
        EXPECT_EQ(request.memory, c.location);
        // As with records, the caller reports the finished send, and only then does the model say
        // that the tone was sent.
        session.model.sent_to_memory(request.memory);
        EXPECT_EQ(session.model.message(), "Sent to memory " + std::string(c.typed) + " of the " +
                                               std::string(cz::model_info(c.model).name) + " as \"" +
                                               printable_name(initial_tone()) + "\"");
    }
}

TEST(EditorModel, AToneFromAMemoryHasNoRecordToWriteBack) {
    Clock::time_point now{};
    // Without a record number w has no target, so the model answers with a message and requests
    // nothing.
    EditorModel model(EditorSetup{initial_tone(), std::nullopt, "memory 1 (A1)", {}, true});
    EXPECT_EQ(model.press(Key{'w'}, now).kind, EditorRequest::Kind::none);
    EXPECT_EQ(model.message(), "This tone has no record yet: W writes it into a new one");
}

// The send scheduler: a held key repeating 30 times a second edits on and
// on, yet nothing goes out until the keys rest; then the newest tone, once.
TEST(EditorSending, AHeldKeySendsNothingUntilItRestsThenTheNewestOnce) {
    Session session;
    SendScheduler& sender = session.model.sender();
    // The opened tone is due at once, with no rest to wait for. Taking it puts it on the wire
    // until finished() is called.
    ASSERT_TRUE(sender.take_due(session.now)) << "the tone opened is heard first";
    sender.finished(true);
    session.go_to("vibrato.delay");
    // Sixty repeats of 33 ms are about two seconds of holding the key, and take the delay from 0
    // to 60.
    for (int repeat = 0; repeat < 60; ++repeat) {
        session.keys({'+'}, 33ms);
        // Asked 1 ms before the next repeat, the longest pause a held key leaves.
        EXPECT_FALSE(sender.take_due(session.now + 32ms)) << "repeat " << repeat;
    }
    EXPECT_EQ(sender.status(), "waiting for the keys to rest");
    // The rest is counted from the last key, and the tone is due at exactly that moment, not just
    // after it.
    EXPECT_EQ(sender.wake_at(), session.now + send_rest);
    std::optional<Tone> due = sender.take_due(session.now + send_rest);
    ASSERT_TRUE(due);
    EXPECT_EQ(*due, edited({"vibrato.delay=60"}));
    EXPECT_EQ(sender.status(), "sending");
    // Keys during the send make a tone wanted again (edited away and back to
    // the one on the wire); it still waits for the wire however long they rest.
    session.keys({'+', '-'});
    EXPECT_FALSE(sender.take_due(session.now + 1s)) << "one on the wire at a time";
    sender.finished(true);
    EXPECT_EQ(sender.status(), "sent");
    // The opened tone and the one with delay 60. The edit made and taken back during the send
    // needs no third.
    EXPECT_EQ(sender.sends(), 2);
    // With nothing left to send there is no time to wake at, so a caller can wait for keys alone.
    EXPECT_FALSE(sender.wake_at());
}

TEST(EditorSending, KeysDuringASendQueueOnlyTheNewestAfterIt) {
    Session session;
    SendScheduler& sender = session.model.sender();
    // Not finished yet on purpose: the two edits that follow have to arrive while the wire is
    // busy.
    ASSERT_TRUE(sender.take_due(session.now));
    session.keys({'l', '+'});  // line 2 while the first tone is on the wire
    session.keys({'+'});       // 1+1'
    sender.finished(true);
    EXPECT_FALSE(sender.take_due(session.now + 100ms));
    EXPECT_EQ(sender.take_due(session.now + send_rest), edited({"line=1+1'"}));
}

TEST(EditorSending, AFailedSendKeepsTheToneAndTriesTheNextChange) {
    Session session;
    SendScheduler& sender = session.model.sender();
    session.keys({'l', '+'});
    const Tone tone = session.model.tone();
    session.now += 1s;
    // The opened tone was never taken, so the edited one has replaced it and is the first to go
    // out.
    ASSERT_TRUE(sender.take_due(session.now));
    sender.finished(false, "the interface did not answer");
    EXPECT_EQ(sender.status(), "failed: the interface did not answer");
    EXPECT_EQ(session.model.tone(), tone);
    EXPECT_FALSE(sender.take_due(session.now + 1s)) << "no retry on its own";
    // A move changes no byte, so it must not bring the failed tone back; the + below does.
    session.keys({'j'});
    EXPECT_FALSE(sender.take_due(session.now + 1s)) << "nor after a move";
    session.keys({'k', '+'});
    EXPECT_EQ(sender.take_due(session.now + send_rest), session.model.tone());
}

TEST(EditorSending, SwitchedOffNothingGoesUntilSwitchedOn) {
    Session session(initial_tone(), false);
    SendScheduler& sender = session.model.sender();
    session.keys({'l', '+'});
    EXPECT_EQ(sender.status(), "off");
    EXPECT_FALSE(sender.take_due(session.now + 1s));
    // The edit made while sending was off goes out after switching on, without another key, once
    // the rest has passed.
    session.keys({'m'});
    EXPECT_EQ(sender.take_due(session.now + send_rest), session.model.tone());
    sender.finished(true);
    session.keys({'m'});
    session.keys({'-'});
    EXPECT_FALSE(sender.take_due(session.now + 1s));
    // The one send from the time it was on; the later edit added none.
    EXPECT_EQ(sender.sends(), 1);
}

TEST(EditorSending, EditedBackToWhatTheInstrumentPlaysSendsNothing) {
    Session session;
    SendScheduler& sender = session.model.sender();
    ASSERT_TRUE(sender.take_due(session.now));
    // A successful finish makes this tone the one the instrument is known to play, and later edits
    // are compared with it.
    sender.finished(true);
    session.keys({'l', '+', '-'});
    EXPECT_FALSE(sender.take_due(session.now + 1s));
}

}  // namespace
}  // namespace czlib

namespace czlib {
namespace {

// Every field of both lines, stepped away and back with the keys, on tones
// the panel could have made: byte for byte the tone it was, except where the
// panel itself rewrites a byte on any change (the end step's fall flag).
TEST(EditorRoundTrip, EveryFieldSteppedAwayAndBackIsByteIdentical) {
    for (int location : {0, 17, 42}) {
        const Tone tone = SimCz1::generated_tone(location);
        for (int line : {1, 2}) {
            const std::size_t count = editor_layout(line).fields.size();
            for (std::size_t index = 0; index < count; ++index) {
                // A new session for each field, so that a byte spoiled by one field can't be
                // hidden or blamed on another.
                Session session(tone);
                if (line == 2) session.keys({'\t'});
                while (session.model.cursor_index() != index) session.keys({'l'});
                const Item& item = *session.model.current().item;
                if (item.field == Field::name) continue;
                const Reading before = decode(tone, item);
                // Steps up first, or down first when the value is already at its highest. A step
                // up there would change nothing, and the step back would then leave the value one
                // too low.
                session.keys({before.value.number < item.high ? '+' : '-'});
                session.keys({before.value.number < item.high ? '-' : '+'});
                Tone expected = tone;
                const std::string envelope = item.script.substr(0, 5);  // "dca1."
                // The end step is looked up only for rates, since the && stops before find_item()
                // for other fields, whose first five characters may name no envelope.
                if (item.field == Field::rate && item.step >= decode(tone, *find_item(envelope + "end")).value.number) {
                    // Editing a rate clears its fall flag; only the steps before the end get theirs back.
                    const std::size_t end_byte = (item.module == Module::dca ? 20 : item.module == Module::dcw ? 37 : 54) +
                                                 (line == 2 ? 57 : 0);
                    expected[end_byte + 1 + 2 * static_cast<std::size_t>(item.step - 1)] &= 0x7F;
                }
                for (std::size_t i = 0; i < tone_size; ++i)
                    EXPECT_EQ(session.model.tone()[i], expected[i]) << "memory " << location + 1 << ", " << item.script << ", byte " << i;
            }
        }
    }
}

}  // namespace
}  // namespace czlib
