// The two forms of the exchange: which one a link takes, and the bytes of
// the stepwise one in both directions with every model.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <string>
#include <vector>

#include "commands/instrument_choice.h"
#include "commands/transfer_report.h"
#include "core/models.h"
#include "core/wire.h"
#include "link/mpu.h"
#include "link/transfer.h"
#include "link/wire_recorder.h"
#include "params/cz101_tone.h"
#include "sim/sim_cz1.h"
#include "support/probed_sim_mpu.h"
#include "support/screen_console.h"
#include "support/nibbles.h"

namespace czlib {
namespace {

using cz::ExchangeForm;
using cz::Model;
using testing::Recorder;
using testing::SentByte;
using Bytes = std::vector<std::uint8_t>;

// Tries every handshake with each model on both kinds of port. An empty optional means that no
// form can be used there, which is the case for the stepwise one on USB MIDI with every model.
TEST(ExchangeFormFor, ChoosesByHandshakeModelAndPort) {
    constexpr auto none = std::optional<ExchangeForm>();
    constexpr auto combined = std::optional(ExchangeForm::combined);
    constexpr auto stepwise = std::optional(ExchangeForm::stepwise);
    struct Row {
        Model model;
        // For automatic, combined and stepwise, each on a port of single bytes and on a USB MIDI port.
        std::optional<ExchangeForm> automatic_bytes, automatic_usb, combined_bytes, combined_usb, stepwise_bytes, stepwise_usb;
    };
    // The automatic choice is the one that depends on the model: the CZ-1000, CZ-3000 and CZ-230S
    // get the stepwise form on a port of single bytes but the combined one on USB MIDI. A form
    // asked for by name is not replaced by the other.
    const Row rows[] = {
        {Model::cz1, combined, combined, combined, combined, stepwise, none},
        {Model::cz101, combined, combined, combined, combined, stepwise, none},
        {Model::cz1000, stepwise, combined, combined, combined, stepwise, none},
        {Model::cz3000, stepwise, combined, combined, combined, stepwise, none},
        {Model::cz5000, combined, combined, combined, combined, stepwise, none},
        {Model::cz230s, stepwise, combined, combined, combined, stepwise, none},
    };
    for (const Row& row : rows) {
        const cz::ModelInfo& info = cz::model_info(row.model);
        SCOPED_TRACE(info.name);
        EXPECT_EQ(exchange_form_for(Handshake::automatic, info, false), row.automatic_bytes);
        EXPECT_EQ(exchange_form_for(Handshake::automatic, info, true), row.automatic_usb);
        EXPECT_EQ(exchange_form_for(Handshake::combined, info, false), row.combined_bytes);
        EXPECT_EQ(exchange_form_for(Handshake::combined, info, true), row.combined_usb);
        EXPECT_EQ(exchange_form_for(Handshake::stepwise, info, false), row.stepwise_bytes);
        EXPECT_EQ(exchange_form_for(Handshake::stepwise, info, true), row.stepwise_usb);
    }
}

// A model behind the simulated interface, on channel 3 (index 2), each byte
// it hears recorded with how much of its answer the host had taken by then.
struct ModelOnTheWire {
    // Chains instrument, recorder and interface, then resets the interface and notes how much was
    // received and written up to then. What the reset itself caused is thereby left out of taken()
    // and writes().
    ModelOnTheWire(SimCz1::Settings settings, Handshake handshake, SimMpu::Options options = {})
        : instrument(settings), recorder(instrument), sim(&recorder, on_own_clock(options)) {
        mpu_reset(sim);
        // The recorder asks the interface how many bytes the host has taken, so it needs this
        // pointer before the first exchange.
        recorder.sim = &sim;
        recorder.taken_at_reset = sim.record().received.size();
        writes_at_reset = sim.record().message_writes;
        machine.instrument = settings.model;
        machine.handshake = handshake;
        machine.answer_wait.limit = std::chrono::milliseconds(300);
    }
    // What the host received since the reset, in order: the instrument's side of the exchange.
    Bytes taken() const {
        const Bytes& all = sim.record().received;
        return Bytes(all.begin() + static_cast<long>(recorder.taken_at_reset), all.end());
    }
    int writes() const { return sim.record().message_writes - writes_at_reset; }

    // Declared in the order they depend on each other: the recorder refers to the instrument, the
    // interface to the recorder, and the machine to the interface.
    SimCz1 instrument;
    Recorder recorder;
    ProbedSimMpu sim;
    ScreenConsole console{20};
    Machine machine{console, sim};
    int writes_at_reset = 0;
};

// The header of every answer expected here; 0x72 is 0x70 plus the channel index 2.
const Bytes answer = {0xF0, 0x44, 0x00, 0x00, 0x72, 0x30};

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The bytes of a tone `model` carries on the wire.
Bytes tone_bytes(const cz::ModelInfo& model, const Tone& tone) {
    // A named tone crosses whole, all 144 bytes. The other models get the 128 bytes that
    // cz101_converted makes, so an upload is compared with the converted tone and not with the one
    // passed in.
    if (model.tone_form == cz::ToneForm::named) return Bytes(tone.begin(), tone.end());
    const cz::Cz101Tone bytes = cz::cz101_converted(tone);
    return Bytes(bytes.begin(), bytes.end());
}

// Each sent byte is compared together with the number of answer bytes the host had taken when it
// went out, which proves the order of the conversation and not just its content.
TEST(StepwiseExchange, DownloadSendsTheGoAheadOnlyOnceTheAnswerHasCome) {
    for (const cz::ModelInfo& info : cz::models()) {
        SCOPED_TRACE(info.name);
        ModelOnTheWire wire(SimCz1::Settings{.channel = 3, .model = info.model}, Handshake::stepwise);
        const std::uint8_t pp = info.memories.first;
        Tone tone{};
        cz_request_tone(wire.machine, 2, pp, tone);

        const bool named = info.tone_form == cz::ToneForm::named;
        const std::uint8_t code = named ? cz::send_request : cz::send_request_101;
        const std::size_t nibbles = named ? cz::tone_message.nibbles() : cz::cz101_message.nibbles();
        // The second number is what the host had taken since the reset: 0 while it asks, 6 once
        // the header is in, and for the closing byte the whole answer. That is 6 + 288 + 1 = 295
        // for a named tone and 6 + 256 + 1 = 263 for one without a name.
        const std::vector<SentByte> sent = {
            {0xF0, 0}, {0x44, 0}, {0x00, 0}, {0x00, 0}, {0x72, 0}, {code, 0}, {pp, 0},  // the request alone
            {0x72, 6}, {0x31, 6},                  // the go-ahead, once the answer's header is in
            {0xF7, 6 + nibbles + 1},               // the closing byte, after the tone
        };
        EXPECT_EQ(wire.recorder.sent, sent);
        EXPECT_EQ(wire.writes(), 3) << "request, go-ahead and closing byte, each in one write";
        const Tone& held = wire.instrument.memory(pp);
        // Two nibbles make a byte, so half the nibble count, 144 or 128 bytes, is taken from the
        // instrument's memory for the comparison.
        EXPECT_EQ(wire.taken(), concat({answer, testing::nibbles_of(std::span(held.data(), nibbles / 2)), {0xF7}}));
        // Compares just the bytes that crossed; for a model without names the rest of the tone
        // does not come from the instrument.
        EXPECT_TRUE(std::equal(tone.begin(), tone.begin() + static_cast<long>(nibbles / 2), held.begin()));
        EXPECT_EQ(wire.instrument.counts().downloads, 1);
    }
}

TEST(StepwiseExchange, UploadSendsTheToneOnlyOnceTheAnswerHasCome) {
    const Tone tone = SimCz1::generated_tone(0x09);
    for (const cz::ModelInfo& info : cz::models()) {
        SCOPED_TRACE(info.name);
        ModelOnTheWire wire(SimCz1::Settings{.channel = 3, .model = info.model}, Handshake::stepwise);
        const std::uint8_t pp = info.memories.first;
        NameTable names{};
        cz_send_tone(wire.machine, 2, pp, tone, names);

        const std::uint8_t code = info.tone_form == cz::ToneForm::named ? cz::take_request : cz::take_request_101;
        // The seven bytes of the request go out before anything has come back; the tone may follow
        // only after the six header bytes.
        std::vector<SentByte> sent = {{0xF0, 0}, {0x44, 0}, {0x00, 0}, {0x00, 0}, {0x72, 0}, {code, 0}, {pp, 0}};
        for (std::uint8_t nibble : testing::nibbles_of(tone_bytes(info, tone))) sent.push_back({nibble, 6});
        // Still 6: in an upload the instrument's own F7 comes after the host's, as the taken bytes
        // below show.
        sent.push_back({0xF7, 6});
        EXPECT_EQ(wire.recorder.sent, sent);
        EXPECT_EQ(wire.writes(), 2) << "the request, then the tone and F7 in one write";
        EXPECT_EQ(wire.taken(), concat({answer, {0xF7}}));
        const Bytes carried = tone_bytes(info, tone);
        EXPECT_TRUE(std::equal(carried.begin(), carried.end(), wire.instrument.memory(pp).begin()));
        EXPECT_EQ(wire.instrument.counts().uploads, 1);
    }
}

TEST(StepwiseExchange, AnUploadNobodyAnswersIsClosedAndSpoilsNoLaterExchange) {
    // Memory protection is what keeps this instrument from answering an upload.
    ModelOnTheWire wire(SimCz1::Settings{.channel = 3, .memory_protect = true, .model = Model::cz101}, Handshake::stepwise);
    NameTable names{};
    EXPECT_THROW(cz_send_tone(wire.machine, 2, 0x20, SimCz1::generated_tone(1), names), TransferCut);
    // Seven request bytes and the closing F7. The check stops the test here on failure, since the
    // next line reads the last element.
    ASSERT_EQ(wire.recorder.sent.size(), 8u);
    EXPECT_EQ(wire.recorder.sent.back(), (SentByte{0xF7, 0})) << "the request is closed, no tone follows";
    wire.instrument.settings().memory_protect = false;
    // The same interface and instrument as before, so this upload can succeed only if the failed
    // one left neither of them in the middle of a message.
    cz_send_tone(wire.machine, 2, 0x21, SimCz1::generated_tone(1), names);
    EXPECT_EQ(wire.instrument.counts().uploads, 1);
}

TEST(StepwiseExchange, AutomaticallyTakenWithEveryModelNotReportedToTakeTheCombinedForm) {
    // The CZ-1000, which is reported to hang on it, and the models no owner
    // reports on, simulated as hanging too: on a byte port they never get it.
    int models_that_may_hang = 0;
    for (const cz::SafeExchange& row : cz::safe_exchanges) {
        if (row.combined == cz::CombinedReport::works) continue;
        // Counted and checked at the end, so the test cannot pass by skipping every row.
        ++models_that_may_hang;
        const cz::ModelInfo& info = cz::model_info(row.model);
        SCOPED_TRACE(info.name);
        ModelOnTheWire wire(SimCz1::Settings{.channel = 3, .model = row.model, .hang_on_combined = true}, Handshake::automatic);
        // Each memory is read and its tone sent back. One combined request among them would leave
        // the instrument hung, which is checked after the loop.
        for (std::uint8_t pp : cz::memory_locations_of(info)) {
            Tone tone{};
            cz_request_tone(wire.machine, 2, pp, tone);
            NameTable names{};
            cz_send_tone(wire.machine, 2, pp, tone, names);
        }
        EXPECT_FALSE(wire.instrument.hung());
        // Equal to the number of memories: every exchange went through, and none was repeated on a
        // byte port.
        EXPECT_EQ(wire.instrument.counts().downloads, info.memories.count);
        EXPECT_EQ(wire.instrument.counts().uploads, info.memories.count);
    }
    EXPECT_EQ(models_that_may_hang, 3) << "the CZ-1000, CZ-3000 and CZ-230S";
}

TEST(StepwiseExchange, TheModelsReportedToTakeTheCombinedFormGetItOnABytePort) {
    for (Model model : {Model::cz1, Model::cz101, Model::cz5000}) {
        SCOPED_TRACE(cz::model_info(model).name);
        ModelOnTheWire wire(SimCz1::Settings{.channel = 3, .model = model}, Handshake::automatic);
        Tone tone{};
        cz_request_tone(wire.machine, 2, cz::model_info(model).memories.first, tone);
        ASSERT_GE(wire.recorder.sent.size(), 9u);
        // Bytes 0 to 6 are the request, byte 7 is 0x72 and byte 8 is the go-ahead. A count of 0
        // beside it means it left before any answer had come; in the stepwise form it would be 6.
        EXPECT_EQ(wire.recorder.sent[8], (SentByte{0x31, 0})) << "the go-ahead with the request";
    }
}

TEST(StepwiseExchange, TheCombinedFormHangsThatCz1000AndTheCutNamesTheStepwiseOne) {
    ModelOnTheWire wire(SimCz1::Settings{.channel = 3, .model = Model::cz1000, .hang_on_combined = true}, Handshake::combined);
    Tone tone{};
    try {
        cz_request_tone(wire.machine, 2, 0x20, tone);
        ADD_FAILURE() << "no cut";
    } catch (const TransferCut& cut) {
        EXPECT_EQ(cut.cause, TransferCut::Cause::no_answer);
        // The form and the model travel with the cut, and the text uses both to suggest the other
        // handshake.
        EXPECT_EQ(cut.form, ExchangeForm::combined);
        EXPECT_EQ(cut.model, Model::cz1000);
        EXPECT_EQ(transfer_cut_text(cut),
                  "No answer from the CZ-1000 within 0.3 seconds.\n"
                  "Check czlib: MIDI channel 3, port sim.\n"
                  "Check the CZ-1000: it listens on MIDI channel 3.\n"
                  "Sent with the combined exchange; try --handshake=stepwise.");
    }
    EXPECT_TRUE(wire.instrument.hung());
    // 7 + 2 + 1: the closing F7 is sent although nothing answered, as after an unanswered stepwise
    // upload.
    EXPECT_EQ(wire.recorder.sent.size(), 10u) << "request and go-ahead together, then the closing byte";
}

TEST(ExchangeThroughUsbMidi, TheCombinedFormIsTakenAutomaticallyAndCrosses) {
    ModelOnTheWire wire(SimCz1::Settings{.channel = 3, .model = Model::cz1000}, Handshake::automatic, SimMpu::Options{.usb = true});
    Tone tone{};
    cz_request_tone(wire.machine, 2, 0x25, tone);
    // The CZ-1000 sends no name, so the comparison ends at name_offset.
    EXPECT_TRUE(std::equal(tone.begin(), tone.begin() + name_offset, wire.instrument.memory(0x25).begin()));
    ASSERT_GE(wire.recorder.sent.size(), 9u);
    EXPECT_EQ(wire.recorder.sent[8], (SentByte{0x31, 0})) << "the go-ahead with the request";
    // Each read takes two writes, so two reads make four.
    EXPECT_EQ(wire.writes(), 4) << "request and go-ahead, then the closing byte, twice: a CZ-1000 is read twice";
}

TEST(ExchangeThroughUsbMidi, ACz1000sAnswerIsReadTwiceAndComparedBeforeItIsTaken) {
    // Reported to answer the combined form with garbage now and then: read the same memory again.
    for (Model model : {Model::cz1000, Model::cz101, Model::cz5000}) {
        SCOPED_TRACE(cz::model_info(model).name);
        ModelOnTheWire wire(SimCz1::Settings{.channel = 3, .model = model}, Handshake::automatic, SimMpu::Options{.usb = true});
        Tone tone{};
        cz_request_tone(wire.machine, 2, 0x25, tone);
        EXPECT_TRUE(std::equal(tone.begin(), tone.begin() + name_offset, wire.instrument.memory(0x25).begin()));
        // Only the CZ-1000 is read a second time; the other two models take the same form on the
        // same port and are read once.
        EXPECT_EQ(wire.instrument.counts().downloads, model == Model::cz1000 ? 2 : 1);
    }
    // On a port of single bytes the CZ-1000 gets the stepwise form, read once.
    ModelOnTheWire bytes(SimCz1::Settings{.channel = 3, .model = Model::cz1000}, Handshake::automatic);
    Tone tone{};
    cz_request_tone(bytes.machine, 2, 0x25, tone);
    // A single download shows that the second read belongs to the combined form and not to the
    // model as such.
    EXPECT_EQ(bytes.instrument.counts().downloads, 1);
}

TEST(ExchangeThroughUsbMidi, TwoReadsOfACz1000ThatDifferAreACutAndNothingIsTaken) {
    ModelOnTheWire wire(SimCz1::Settings{.channel = 3, .model = Model::cz1000}, Handshake::automatic, SimMpu::Options{.usb = true});
    // The memory changes between the two reads, as a crashed CZ-1000's garbage would.
    wire.sim.on_status_read = [&] {
        // Runs whenever the interface's status is read. As long as no download is counted it
        // leaves the memory alone, so the first read gets the original bytes.
        if (wire.instrument.counts().downloads != 1) return;
        Tone changed = wire.instrument.memory(0x25);
        changed[10] ^= 0x01;
        wire.instrument.set_memory(0x25, changed);
    };
    Tone tone{};
    // Kept to show that not even the first read, which was complete in itself, reaches the
    // caller's tone.
    const Tone before = tone;
    try {
        cz_request_tone(wire.machine, 2, 0x25, tone);
        ADD_FAILURE() << "no cut";
    } catch (const TransferCut& cut) {
        EXPECT_EQ(cut.cause, TransferCut::Cause::bad_answer);
        EXPECT_TRUE(cut.second_read_differs);
        // The position is a byte of the tone, not a nibble or a byte on the wire, and matches the
        // byte changed above.
        EXPECT_EQ(cut.at, 10u);
        // Location 0x25 is shown as memory 6: the numbers people see start at 1 for 0x20.
        EXPECT_EQ(transfer_cut_text(cut), "The CZ-1000 answered a second read of memory 6 with other bytes (from data byte 10); "
                                          "nothing was changed. Switch it off and on, and try again.");
    }
    EXPECT_EQ(tone, before);
}

TEST(ExchangeThroughUsbMidi, ACz1000IsAskedAboutOnceARunAndADeclineSendsNothing) {
    for (bool agreed : {false, true}) {
        SCOPED_TRACE(agreed ? "agreed" : "declined");
        ModelOnTheWire wire(SimCz1::Settings{.channel = 3, .model = Model::cz1000}, Handshake::automatic, SimMpu::Options{.usb = true});
        std::vector<std::string> warnings;
        // Wraps the asking function and remembers what it returned. It is made once per run,
        // outside the loop over the memories, so the later exchanges reuse the answer.
        RiskyFormQuestion question([&](const std::string& warning, KeySource&) {
            warnings.push_back(warning);
            return agreed;
        });
        wire.machine.risky_form_gate = &question;
        for (std::uint8_t pp : {0x20, 0x21}) {
            Tone tone{};
            NameTable names{};
            try {
                cz_request_tone(wire.machine, 2, pp, tone);
                cz_send_tone(wire.machine, 2, pp, tone, names);
                // Reached only if neither exchange was cut, which must mean the question was
                // answered with yes; the catch below checks the opposite.
                EXPECT_TRUE(agreed);
            } catch (const TransferCut& cut) {
                EXPECT_FALSE(agreed);
                EXPECT_EQ(cut.cause, TransferCut::Cause::risky_form_declined);
            }
        }
        // A list of exactly one warning, although several exchanges were tried. After a no, the
        // second memory is refused without asking again.
        EXPECT_EQ(warnings, std::vector<std::string>{risky_form_warning(Model::cz1000, "sim")}) << "asked once a run";
        EXPECT_EQ(wire.recorder.sent.empty(), !agreed) << "nothing sent without a yes";
        // One upload for each of the two memories after a yes, none after a no.
        EXPECT_EQ(wire.instrument.counts().uploads, agreed ? 2 : 0);
    }
    // The models reported to take the combined form, and a CZ-1000 on a port of single bytes, are not asked about.
    for (auto [model, usb] : {std::pair{Model::cz101, true}, std::pair{Model::cz5000, true}, std::pair{Model::cz1000, false}}) {
        ModelOnTheWire wire(SimCz1::Settings{.channel = 3, .model = model}, Handshake::automatic, SimMpu::Options{.usb = usb});
        // Asking at all throws, which the check below turns into a failure. The return type is
        // written out because a lambda that only throws would otherwise return void.
        RiskyFormQuestion question([&](const std::string&, KeySource&) -> bool { throw std::logic_error("asked"); });
        wire.machine.risky_form_gate = &question;
        Tone tone{};
        EXPECT_NO_THROW(cz_request_tone(wire.machine, 2, 0x20, tone));
    }
}

// Covers both directions, since upload and download could each reach the port first. The cut
// carries the port's name, and the text passes it on.
TEST(ExchangeThroughUsbMidi, TheStepwiseFormGivenIsRefusedNamingThePortBeforeAnythingIsSent) {
    for (bool upload : {false, true}) {
        SCOPED_TRACE(upload ? "upload" : "download");
        ModelOnTheWire wire(SimCz1::Settings{.channel = 3, .model = Model::cz1000}, Handshake::stepwise, SimMpu::Options{.usb = true});
        try {
            Tone tone = SimCz1::generated_tone(0x20);
            NameTable names{};
            if (upload)
                cz_send_tone(wire.machine, 2, 0x20, tone, names);
            else
                cz_request_tone(wire.machine, 2, 0x20, tone);
            ADD_FAILURE() << "no cut";
        } catch (const TransferCut& cut) {
            EXPECT_EQ(cut.cause, TransferCut::Cause::stepwise_through_usb);
            EXPECT_EQ(cut.port_name, "sim");
            EXPECT_EQ(transfer_cut_text(cut), "Transfer failed, nothing was changed: MIDI port sim carries USB MIDI, which holds back the "
                                              "last byte of a stepwise request, so that exchange never completes there; use "
                                              "--handshake=combined or auto");
        }
        // Neither a byte nor a write reached the interface after the reset: the form is refused
        // before the request is begun, so there is nothing to close.
        EXPECT_TRUE(wire.recorder.sent.empty());
        EXPECT_EQ(wire.writes(), 0);
    }
}

}  // namespace
}  // namespace czlib
