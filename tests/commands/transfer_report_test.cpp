// What people read about the exchanges: the silence shown in the prompt
// area while the instrument keeps quiet.

#include "commands/transfer_report.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "link/link_fixture.h"
#include "core/models.h"
#include "link/transfer.h"

namespace czlib {
namespace {

using testing::LinkTest;

// A silent instrument: tone data disabled, as after every power-on.
struct SilentInstrument : LinkTest {
    // Set in the constructor, which runs anew for each test, so the simulated instrument is silent
    // before the first request goes out.
    SilentInstrument() { cz1.settings().tone_data = false; }
};

// A person who watches the screen while the link waits and presses a key
// once it says what to check; a wait with no end fails the test.
class WatchedConsole : public ScreenConsole {
public:
    // Takes the place of the real wait. A key already pressed returns at once, and a screen that
    // shows the hint makes this console press a key itself. Otherwise it polls the link's
    // descriptors for the time it was given, so the simulated link still goes on in real time.
    void wait_for_key_or(std::span<pollfd> fds, int timeout_ms) override {
        // Cleared first because two of the ways out below return without calling poll, and the
        // caller must not take old revents for data that has arrived.
        for (auto& fd : fds) fd.revents = 0;
        if (key_waiting()) return;
        // Copied on each wait without a key, so it ends up holding the screen as it was just
        // before the key press. The wait clears the hint afterwards, and the live screen could no
        // longer show it.
        seen = text();
        if (seen.find("No answer") != std::string::npos) return press('x');
        // poll blocks for good on a negative timeout. With no hint on the screen nothing would
        // ever press the key, so the test throws here instead of hanging.
        if (timeout_ms < 0) throw InputEnded("a wait without end");
        ::poll(fds.data(), fds.size(), timeout_ms);
    }
    // Written by wait_for_key_or only, and empty until the link has waited once without a key.
    std::string seen;

    // The rows of the screen as it was seen.
    std::vector<std::string> seen_rows() const {
        // Splits at the newlines without keeping them. Text after the last newline is a row too,
        // while a newline at the very end adds no empty row: "a\nb" and "a\nb\n" both give two
        // rows.
        std::vector<std::string> rows;
        for (std::size_t start = 0; start < seen.size();) {
            std::size_t end = seen.find('\n', start);
            rows.push_back(seen.substr(start, end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return rows;
    }
};

// The wait has no limit, so two events in a fixed order end it: after 100 ms the hint is drawn,
// and the console, on seeing it, presses a key. The request must then come back as a cut by key
// press, not as a silence.
TEST_F(SilentInstrument, ThePromptAreaSaysWhatToCheckWhileAKeyStillCutsTheWaitShort) {
    WatchedConsole person;
    PromptAreaSilenceHint hint(person, sim.name());
    // With limit at nullopt the link never gives up by itself. A hint that failed to appear would
    // therefore end in the console's InputEnded or in a hang, not in a quiet pass.
    Machine waiting{person, sim, AnswerWait{.limit = std::nullopt, .hint_after = std::chrono::milliseconds(100)}, nullptr,
                    &hint};
    Tone tone, before;
    // A fill pattern rather than zeros, so that a tone cleared or partly written by the cut
    // request would differ from the copy in before.
    tone.fill(0x77);
    before = tone;
    try {
        // The channel is counted from 0 here and from 1 in what people read: the 4 passed in is
        // the "MIDI channel 5" expected on row 22.
        cz_request_tone(waiting, 4, 3, tone);
        ADD_FAILURE() << "no cut";
    } catch (const TransferCut& cut) {
        EXPECT_EQ(cut.cause, TransferCut::Cause::key_press);
    }
    EXPECT_EQ(tone, before);
    // The wait has to take the key it was cut by. Left in the queue, it would reach whatever reads
    // the keyboard next.
    EXPECT_EQ(person.keys_left(), 0u);
    // This looks at the screen as it is now, while the rows below come from the copy made during
    // the wait. Both are needed to show that the hint appeared and then went away.
    EXPECT_EQ(person.text().find("No answer"), std::string::npos) << "the checklist goes with the wait";
    const std::vector<std::string> rows = person.seen_rows();
    // An ASSERT, since rows 22 to 24 are indexed below and a shorter screen would be read past its
    // end. Rows count from 0, so row 24 needs 25 of them.
    ASSERT_GE(rows.size(), 25u) << person.seen;
    EXPECT_NE(rows[22].find("No answer from the CZ-1 yet"), std::string::npos) << rows[22];
    EXPECT_NE(rows[22].find("MIDI channel 5, port sim"), std::string::npos) << rows[22];
    EXPECT_NE(rows[23].find("SYSTEM EXCLUSIVE TONE DATA = ENA"), std::string::npos) << rows[23];
    EXPECT_NE(rows[24].find("A key stops the wait."), std::string::npos) << rows[24];
    // The last character that is not a space, plus one, is the width in use. On a blank row
    // find_last_not_of gives npos, and adding one wraps round to 0, which passes.
    for (int row : {22, 23, 24}) EXPECT_LE(rows[row].find_last_not_of(' ') + 1, 79u) << rows[row];
}

// Builds the cut that the link would throw after ten seconds without an answer. The port name
// "sim", the channel 0 (shown as 1) and the ten seconds reappear word for word in the expected
// texts, so a change here means a change in each of them.
TransferCut silence(cz::Model model, TransferCut::Way way, std::uint8_t location, cz::ExchangeForm form, bool usb = false,
                    bool heard_before = true) {
    TransferCut cut(TransferCut::Cause::no_answer, way, 0, location);
    cut.heard_before = heard_before;
    cut.port_name = "sim";
    cut.model = model;
    cut.form = form;
    cut.usb_port = usb;
    cut.waited = std::chrono::seconds(10);
    return cut;
}

// Each case pairs one silence with its complete text, compared exactly. The text depends on the
// model, the direction, the location, the exchange form, the kind of port and on whether the
// instrument has been heard before.
TEST(SilenceChecklist, NamesTheSettingsThatSilenceTheModelAndTheFormToTry) {
    using cz::ExchangeForm;
    using cz::Model;
    constexpr auto down = TransferCut::Way::download;
    constexpr auto up = TransferCut::Way::upload;
    // Memory protect stops only a send; owners read with it on.
    const std::string cz1_read =
        "Check czlib: MIDI channel 1, port sim.\n"
        "Check the CZ-1: MIDI on, SYSTEM EXCLUSIVE TONE DATA = ENA (DIS after power-on),\n"
        "not in operation-memory mode.";
    // Differs from the text for a read only in its last line, where "memory protect off" is added.
    const std::string cz1_send =
        "Check czlib: MIDI channel 1, port sim.\n"
        "Check the CZ-1: MIDI on, SYSTEM EXCLUSIVE TONE DATA = ENA (DIS after power-on),\n"
        "memory protect off, not in operation-memory mode.";
    // The first three lines for a model of the CZ-101 family's settings, with the panel's `settings`.
    auto family = [](const std::string& model, const std::string& settings = "") {
        // Ends with a newline, so each caller appends the fourth line directly. The settings go
        // between the channel and the full stop: ", SOLO off" gives "it listens on MIDI channel 1,
        // SOLO off."
        return "No answer from the " + model + " within 10 seconds.\nCheck czlib: MIDI channel 1, port sim.\nCheck the " + model +
               ": it listens on MIDI channel 1" + settings + ".\n";
    };
    struct Case {
        TransferCut cut;
        std::string says;
    };
    // Locations are given as the byte that is sent and expected by the name that people know,
    // counted from 1: 0x0F reads as P16, and 0x43 as C4.
    const Case cases[] = {
        // The CZ-1 takes the combined form: no form to try.
        {silence(Model::cz1, down, 0x05, ExchangeForm::combined), "No answer from the CZ-1 within 10 seconds.\n" + cz1_read},
        {silence(Model::cz1, up, 0x60, ExchangeForm::combined, true), "No answer from the CZ-1 within 10 seconds.\n" + cz1_send},
        {silence(Model::cz1, up, 0x05, ExchangeForm::stepwise),
         "No answer from the CZ-1 within 10 seconds.\n" + cz1_send + "\nSent with the stepwise exchange; try --handshake=combined."},
        // SOLO on changes a CZ-101's MIDI mode.
        {silence(Model::cz101, down, 0x20, ExchangeForm::stepwise),
         family("CZ-101", ", SOLO off") + "Sent with the stepwise exchange; try --handshake=combined."},
        // A cartridge memory read in silence: the cartridge, not the form.
        {silence(Model::cz101, down, 0x43, ExchangeForm::stepwise),
         family("CZ-101", ", SOLO off") + "C4 answers only with a cartridge in the CZ-101's slot."},
        {silence(Model::cz101, up, 0x0F, ExchangeForm::combined),
         family("CZ-101", ", SOLO off, memory protect off") + "P16 is a preset: the CZ-101 takes no tone there."},
        {silence(Model::cz1000, down, 0x2F, ExchangeForm::combined),
         family("CZ-1000") + "Sent with the combined exchange; try --handshake=stepwise."},
        {silence(Model::cz1000, down, 0x2F, ExchangeForm::combined, true),
         family("CZ-1000") +
         "Sent with the combined exchange, the only one USB MIDI carries;\n"
         "it can hang the CZ-1000: switch it off and on; another port takes stepwise."},
        {silence(Model::cz1000, up, 0x3F, ExchangeForm::stepwise),
         family("CZ-1000", ", memory protect off") + "Sent with the stepwise exchange; the CZ-1000 hangs on the combined one."},
        {silence(Model::cz3000, down, 0x20, ExchangeForm::combined),
         family("CZ-3000") + "Sent with the combined exchange; try --handshake=stepwise."},
        // Owners report that the CZ-5000 takes the combined form, and answers only in NORMAL mode.
        {silence(Model::cz5000, down, 0x20, ExchangeForm::combined),
         "No answer from the CZ-5000 within 10 seconds.\nCheck czlib: MIDI channel 1, port sim.\n"
         "Check the CZ-5000: it listens on MIDI channel 1, NORMAL mode."},
        {silence(Model::cz5000, up, 0x1F, ExchangeForm::combined),
         "No answer from the CZ-5000 within 10 seconds.\nCheck czlib: MIDI channel 1, port sim.\n"
         "Check the CZ-5000: it listens on MIDI channel 1,\nNORMAL mode, memory protect off.\n"
         "PD8 is a preset: the CZ-5000 takes no tone there."},
        {silence(Model::cz230s, up, 0x60, ExchangeForm::stepwise),
         family("CZ-230S", ", memory protect off") + "Sent with the stepwise exchange; try --handshake=combined."},
        {silence(Model::cz230s, down, 0x70, ExchangeForm::stepwise),
         family("CZ-230S") +
         "The CZ-230S has nothing at location 0x70.\n"
         "Sent with the stepwise exchange; try --handshake=combined."},
        // Nothing has answered yet: the model may be another.
        {silence(Model::cz101, down, 0x20, ExchangeForm::combined, false, false),
         family("CZ-101", ", SOLO off") + "Not a CZ-101? --instrument=MODEL: cz1, cz101, cz1000, cz3000, cz5000, cz230s."},
        {silence(Model::cz1000, up, 0x20, ExchangeForm::stepwise, false, false),
         family("CZ-1000", ", memory protect off") +
         "Sent with the stepwise exchange; the CZ-1000 hangs on the combined one.\n"
         "Not a CZ-1000? --instrument=MODEL: cz1, cz101, cz1000, cz3000, cz5000, cz230s."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        // The whole text must match, so a line too many fails as surely as a missing one.
        EXPECT_EQ(transfer_cut_text(c.cut), c.says);
        // The same exchange is asked again with a port name of nine characters in place of the
        // three of "sim". The lines that name the port are then longer than in the table, and must
        // still fit 79 columns.
        for (const std::string& line : silence_checklist(SilenceWatch::Exchange{.model = c.cut.model,
                                                                                .upload = c.cut.way == up,
                                                                                .location = c.cut.location,
                                                                                .form = c.cut.form,
                                                                                .usb_port = c.cut.usb_port,
                                                                                .heard_before = c.cut.heard_before},
                                                         "hw:10,0,1"))
            EXPECT_LE(line.size(), 79u) << line;
    }
}

// Here the instrument was not silent, or the person did not wait. These texts are one sentence
// without a checklist, and each takes the model's name from the cut instead of a fixed "CZ-1".
TEST(SilenceChecklist, TheOtherCausesNameTheModel) {
    TransferCut key(TransferCut::Cause::key_press, TransferCut::Way::upload, 0x20, 0x20);
    key.model = cz::Model::cz101;
    EXPECT_EQ(transfer_cut_text(key), "Key pressed before the CZ-101 confirmed the tone. The name list was not changed.");
    TransferCut garbled(TransferCut::Cause::bad_answer, TransferCut::Way::download, 0x10, 0x20);
    garbled.model = cz::Model::cz5000;
    garbled.at = 9;
    garbled.byte = 0x7F;
    EXPECT_EQ(transfer_cut_text(garbled), "The CZ-5000's answer was garbled at byte 9 (0x7F); nothing was changed.");
    // The channel is counted from 0, so 2 is reported as channel 3.
    AnswerChannelNote note{.other = 2};
    EXPECT_EQ(unsaid_answer_channel(note, cz::model_info(cz::Model::cz3000)), "the CZ-3000 answered on channel 3");
    // The call above has marked the note as said, so the same question now gives nothing. The
    // order of these two lines matters: swapped, both would fail.
    EXPECT_EQ(unsaid_answer_channel(note, cz::model_info(cz::Model::cz3000)), std::nullopt) << "said once";
}

// A name scan cut short, whatever cut it, says in sentences that read as one
// where it stopped, why, and what it stored; a silence adds its checklist.
TEST(SilenceChecklist, ANameScanCutShortSaysWhatItStoredAndWhatNot) {
    struct Case {
        TransferCut::Cause cause;
        // How many names were stored before the cut. Memories are read in order from 1, so the
        // scan stopped at memory stored + 1: 21 stored means it stopped at 22.
        int stored;
        // Only the start of the message. For a silence the rest of the checklist follows, and is
        // not compared.
        const char* text;
    };
    // The counts cover the three wordings: several names ("memories 1-21 were"), a single one
    // ("memory 1 was") and none ("No name was read").
    const Case cases[] = {
        {TransferCut::Cause::key_press, 21,
         "The name scan stopped at memory 22: a key was pressed. The names of memories 1-21 were read and stored in "
         "CZPATCH.NAM; the others are as they were."},
        {TransferCut::Cause::key_press, 1,
         "The name scan stopped at memory 2: a key was pressed. The name of memory 1 was read and stored in "
         "CZPATCH.NAM; the others are as they were."},
        {TransferCut::Cause::bad_answer, 0,
         "The name scan stopped at memory 1: the CZ-1's answer was garbled at byte 270 (0xF7). No name was read: the "
         "names and CZPATCH.NAM are as they were."},
        {TransferCut::Cause::port_failure, 0,
         "The name scan stopped at memory 1: the port failed (MIDI port sim: Input/output error). No name was read: "
         "the names and CZPATCH.NAM are as they were."},
        {TransferCut::Cause::no_answer, 3,
         "The name scan stopped at memory 4: no answer from the CZ-1 within 1 second. The names of memories 1-3 were "
         "read and stored in CZPATCH.NAM; the others are as they were.\nCheck czlib: MIDI channel 1, port sim."},
    };
    for (const Case& c : cases) {
        // The location byte also counts from 0, so the number of names stored is at the same time
        // the location of the memory that did not arrive.
        TransferCut cut(c.cause, TransferCut::Way::download, 0x40, static_cast<std::uint8_t>(c.stored));
        cut.port_name = "sim";
        // The reason, the garbled byte and the waiting time are filled in for every case, whatever
        // its cause. A message that mentioned a detail of another cause would no longer match its
        // text.
        cut.port_reason = "MIDI port sim: Input/output error";
        cut.at = 270;
        cut.byte = 0xF7;
        cut.waited = std::chrono::seconds(1);
        cut.names_stored = c.stored;
        const std::string text = transfer_cut_text(cut);
        EXPECT_EQ(text.substr(0, std::string_view(c.text).size()), c.text);
        // The search starts at the end of the first sentence. The place where the scan stopped
        // belongs inside that sentence, and a second " at memory" further on would mean that it
        // was added to a finished text.
        EXPECT_EQ(text.find(" at memory", text.find(". ")), std::string::npos) << "nothing spliced after a sentence: " << text;
    }
}

// A CZ-1000 that hangs on the combined form, told so while the wait goes on.
struct HangingCz1000 : LinkTest {
    // Both settings are needed: the model decides the wording of the hint, and hang_on_combined
    // makes the simulator go silent on the form that the test below uses.
    HangingCz1000() : LinkTest(SimCz1::Settings{.model = cz::Model::cz1000, .hang_on_combined = true}) {}
};

// Unlike the test with the CZ-1, this compares the three rows exactly, because here the checklist
// has to be wrapped again to leave room for the advice on the other form.
TEST_F(HangingCz1000, ThePromptAreaNamesTheOtherFormInItsThreeRows) {
    WatchedConsole person;
    PromptAreaSilenceHint hint(person, sim.name());
    Machine waiting{person, sim, AnswerWait{.limit = std::nullopt, .hint_after = std::chrono::milliseconds(100)}, nullptr,
                    &hint};
    // The machine has to be told the model separately from the simulator. The hint is worded from
    // what czlib believes is connected, not from what answers.
    waiting.instrument = cz::Model::cz1000;
    waiting.handshake = Handshake::combined;
    Tone tone{};
    // No key is queued beforehand. The console presses one when it sees the hint, and that press
    // is what ends this wait without a limit.
    EXPECT_THROW(cz_request_tone(waiting, 0, 0x20, tone), TransferCut);
    const std::vector<std::string> rows = person.seen_rows();
    ASSERT_GE(rows.size(), 25u) << person.seen;
    // Takes off the spaces that pad a row to the width of the screen, so the rows can be compared
    // with plain strings.
    auto shown = [&](int row) { return rows[row].substr(0, rows[row].find_last_not_of(' ') + 1); };
    EXPECT_EQ(shown(22), "No answer from the CZ-1000 yet. Check czlib: MIDI channel 1, port sim.");
    // The sentence on the exchange form runs on into the next row. In the message after a cut it
    // has a line of its own, but here three rows must hold everything.
    EXPECT_EQ(shown(23), "Check the CZ-1000: it listens on MIDI channel 1. Sent with the combined");
    EXPECT_EQ(shown(24), "exchange; try --handshake=stepwise. A key stops the wait.");
}

}  // namespace
}  // namespace czlib
