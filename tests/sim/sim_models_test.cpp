// The simulated instrument playing each model of the family: what it answers
// to each request, and what it keeps silent at.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/models.h"
#include "link/mpu.h"
#include "link/panel_offer.h"
#include "link/transfer.h"
#include "params/cz101_tone.h"
#include "sim/sim_cz1.h"
#include "sim/sim_port.h"
#include "support/probed_sim_mpu.h"
#include "support/screen_console.h"
#include "support/nibbles.h"

namespace czlib {
namespace {

using Bytes = std::vector<std::uint8_t>;
using cz::Model;

// Bytes go in one at a time and every answer lands in one vector, so a test sees what was
// answered, not after which byte. The instrument is not reset, so a second call continues where
// the first stopped, which the hang test relies on.
Bytes feed(SimCz1& instrument, const Bytes& bytes) {
    Bytes reply;
    for (std::uint8_t byte : bytes) instrument.receive(byte, reply);
    return reply;
}

// The header that opens an answer. It has no F7 because the message stays open: a download
// continues with the tone's nibbles, while an upload is closed by F7 straight after it.
const Bytes ready = {0xF0, 0x44, 0x00, 0x00, 0x70, 0x30};

// Only codes 0x11 and 0x21 carry the whole tone with its name; the other codes stop where the name
// would begin. The count is in tone bytes, each of which travels as two nibbles.
std::size_t tone_bytes(std::uint8_t code) { return code == 0x11 || code == 0x21 ? tone_size : name_offset; }

// Copies all 128 locations, including those a model does not offer, so comparing two snapshots
// shows a write that landed anywhere, not just at the location asked for.
std::vector<Tone> every_location(const SimCz1& instrument) {
    std::vector<Tone> tones;
    for (int location = 0; location < 0x80; ++location) tones.push_back(instrument.memory(location));
    return tones;
}

TEST(SimModels, AnswersEachRequestAsTheModelDoes) {
    struct Case {
        Model model;
        std::uint8_t code;
        std::uint8_t location;
        int reached;  // the location read or written; -1: no answer at all
        bool cartridge = false;
    };
    // Codes below 0x20 read and the rest write. The location asked for and the one reached differ
    // where the model drops bit 4: a CZ-101 asked for 0x3F uses 0x3F & 0x2F = 0x2F. A row
    // expecting -1 demands silence and untouched memory.
    const Case cases[] = {
        {Model::cz1, 0x11, 0x05, 0x05},          {Model::cz1, 0x10, 0x3F, 0x3F},
        {Model::cz1, 0x21, 0x3F, 0x3F},          {Model::cz1, 0x20, 0x60, 0x60},
        {Model::cz1, 0x11, 0x40, -1},
        // The CZ-101 and 1000: the 128-byte forms only, bit 4 of the location dropped.
        {Model::cz101, 0x11, 0x20, -1},          {Model::cz101, 0x12, 0x20, -1},
        {Model::cz101, 0x21, 0x20, -1},          {Model::cz101, 0x22, 0x20, -1},
        {Model::cz101, 0x10, 0x20, 0x20},        {Model::cz101, 0x10, 0x30, 0x20},
        {Model::cz101, 0x20, 0x3F, 0x2F},        {Model::cz101, 0x20, 0x60, 0x60},
        {Model::cz101, 0x10, 0x05, 0x05},        {Model::cz101, 0x20, 0x05, -1},  // presets: read only
        {Model::cz101, 0x10, 0x40, -1},          {Model::cz101, 0x10, 0x40, 0x40, true},  // the cartridge, when in
        {Model::cz101, 0x20, 0x4F, -1, true},    {Model::cz1000, 0x10, 0x3F, 0x2F},
        {Model::cz1000, 0x11, 0x00, -1},
        // The CZ-3000 and 5000: 32 memories, bit 4 kept.
        {Model::cz5000, 0x10, 0x3F, 0x3F},       {Model::cz5000, 0x20, 0x30, 0x30},
        {Model::cz5000, 0x10, 0x1F, 0x1F},       {Model::cz5000, 0x20, 0x1F, -1},
        {Model::cz5000, 0x10, 0x40, -1},         {Model::cz5000, 0x11, 0x20, -1},
        {Model::cz3000, 0x20, 0x20, 0x20},
        // The CZ-230S: 0x60-0x63 are user memories 96-99, 96 presets.
        {Model::cz230s, 0x20, 0x60, 0x60},       {Model::cz230s, 0x20, 0x63, 0x63},
        {Model::cz230s, 0x10, 0x5F, 0x5F},       {Model::cz230s, 0x20, 0x00, -1},
        {Model::cz230s, 0x10, 0x64, -1},         {Model::cz230s, 0x21, 0x60, -1},
    };
    for (const Case& c : cases) {
        // A new instrument for each row, so that a tone written by one case cannot change what the
        // next one reads.
        SimCz1 instrument(SimCz1::Settings{.model = c.model, .cartridge = c.cartridge});
        SCOPED_TRACE(instrument.description() + ", code " + std::to_string(c.code) + " at " + std::to_string(c.location));
        const Bytes request = {0xF0, 0x44, 0x00, 0x00, 0x70, c.code, c.location};
        const std::vector<Tone> before = every_location(instrument);
        const bool download = c.code < 0x20;
        Tone sent;
        // The two nibbles of 0x0A differ, so a tone stored with them swapped would read 0xA0 and
        // fail the comparison below.
        sent.fill(0x0A);
        Bytes message = request;
        // A read sends its go-ahead right behind the request and leaves the closing F7 to the
        // instrument; a write sends its nibbles and closes the message itself.
        if (download) {
            message.insert(message.end(), {0x70, 0x31});
        } else {
            cz::append_nibbles(message, std::span(sent.data(), tone_bytes(c.code)));
            message.push_back(0xF7);
        }
        const Bytes reply = feed(instrument, message);
        // The silent rows must leave the loop here, since -1 is no location that the checks below
        // could look up.
        if (c.reached < 0) {
            EXPECT_EQ(reply, Bytes{});
            EXPECT_EQ(every_location(instrument), before);
            continue;
        }
        Bytes expected = ready;
        // The expected tone is taken from the location reached, not the one requested: for a
        // CZ-101 asked for 0x30 it is the tone at 0x20. An upload adds nothing here, so its whole
        // answer is the header and F7.
        if (download) cz::append_nibbles(expected, std::span(instrument.memory(c.reached).data(), tone_bytes(c.code)));
        expected.push_back(0xF7);
        EXPECT_EQ(reply, expected);
        // Only the bytes that were sent are compared; after a form without a name, what the name
        // part holds is not checked here.
        if (!download) {
            EXPECT_TRUE(std::equal(sent.begin(), sent.begin() + static_cast<long>(tone_bytes(c.code)),
                                   instrument.memory(c.reached).begin()));
        }
    }
}

TEST(SimModels, AModelWithoutNamesHoldsTheSameToneBytesAndBlankNames) {
    for (Model model : {Model::cz101, Model::cz1000, Model::cz3000, Model::cz5000, Model::cz230s}) {
        const cz::ModelInfo& info = cz::model_info(model);
        SimCz1 instrument(SimCz1::Settings{.model = model});
        SCOPED_TRACE(instrument.description());
        EXPECT_NE(instrument.description().find(std::string(info.name)), std::string::npos);
        // Collects the tones without their names. If the set ends up as large as the memory count,
        // no two memories are alike, and a read from the wrong one would be noticed.
        std::set<Bytes> distinct;
        for (int location = info.memories.first; location < info.memories.first + info.memories.count; ++location) {
            const Tone& tone = instrument.memory(location);
            EXPECT_EQ(printable_name(tone), "");
            // Only the bytes before the name are compared with the generated tone, because the
            // stored tone must have a blank name whatever the generated one carries.
            const Tone made = SimCz1::generated_tone(location);
            EXPECT_TRUE(std::equal(made.begin(), made.begin() + name_offset, tone.begin()));
            distinct.insert(Bytes(tone.begin(), tone.begin() + name_offset));
        }
        EXPECT_EQ(distinct.size(), static_cast<std::size_t>(info.memories.count));
    }
}

TEST(SimModels, ACz1000HangsOnTheCombinedFormWhenSetToAndTakesTheStepwiseOne) {
    const Bytes request = {0xF0, 0x44, 0x00, 0x00, 0x70, 0x10, 0x20};
    const Bytes go_ahead = {0x70, 0x31};
    Bytes combined = request;
    combined.insert(combined.end(), go_ahead.begin(), go_ahead.end());
    // The answer to the go-ahead alone: nibbles and F7 with no header, because the header has
    // already gone out in answer to the request.
    Bytes tone_answer = testing::nibbles_of(std::span(SimCz1::generated_tone(0x20).data(), name_offset));
    tone_answer.push_back(0xF7);

    SimCz1 hanging(SimCz1::Settings{.model = Model::cz1000, .hang_on_combined = true});
    // Even the combined form gets the header first; the hang shows in the tone that does not
    // follow. Neither F7 nor a repeated request brings the instrument back.
    EXPECT_EQ(feed(hanging, combined), ready);
    EXPECT_TRUE(hanging.hung());
    EXPECT_EQ(hanging.counts().hangs, 1);
    EXPECT_EQ(feed(hanging, {0xF7}), Bytes{});
    EXPECT_EQ(feed(hanging, combined), Bytes{}) << "once hung, it answers nothing";

    // Stepwise: the host looks at the line and hears the answer before its go-ahead.
    SimCz1 stepwise(SimCz1::Settings{.model = Model::cz1000, .hang_on_combined = true});
    EXPECT_EQ(feed(stepwise, request), ready);
    Bytes unasked;
    // This call is the only difference from the combined form: without it the instrument would
    // receive the same bytes in the same order as the one that hung.
    stepwise.act(Clock::now(), unasked);
    EXPECT_EQ(feed(stepwise, go_ahead), tone_answer);
    EXPECT_FALSE(stepwise.hung());

    // Not set to hang, it takes the combined form as the others do.
    SimCz1 taking(SimCz1::Settings{.model = Model::cz1000});
    Bytes expected = ready;
    expected.insert(expected.end(), tone_answer.begin(), tone_answer.end());
    EXPECT_EQ(feed(taking, combined), expected);
}

TEST(SimModels, TheSettingsChooseTheModelItsCartridgeAndItsHang) {
    EXPECT_EQ(parse_sim_port_name("sim:model=cz101").model, Model::cz101);
    EXPECT_EQ(parse_sim_port_name("sim").model, Model::cz1);
    SimPortSettings expected{.model = Model::cz1000, .cartridge = true, .hang_on_combined = true};
    EXPECT_EQ(parse_sim_port_name("sim:model=cz1000,cartridge,hang"), expected);
    const std::string_view arguments[] = {"--model=cz1000", "--cartridge", "--hang"};
    EXPECT_EQ(parse_sim_arguments(arguments), expected);
    for (const auto& info : cz::models())
        EXPECT_EQ(parse_sim_port_name("sim:model=" + std::string(info.script_name)).model, info.model);
    // Refused are an empty model, an unknown one, the display name in place of the script name,
    // and a cartridge or hang on a model that does not take it. The last two name no model, so
    // they fall to the CZ-1, which takes neither.
    for (const char* refused : {"sim:model=", "sim:model=cz2000s", "sim:model=CZ-101", "sim:model=cz3000,cartridge",
                                "sim:model=cz101,hang", "sim:hang", "sim:cartridge"}) {
        SCOPED_TRACE(refused);
        EXPECT_THROW(parse_sim_port_name(refused), PortError);
    }
    auto port = open_sim_port("sim:model=cz5000,4");
    EXPECT_NE(port->description().find("simulated CZ-5000 on channel 4"), std::string::npos) << port->description();
}

TEST(SimModels, ThePortCarriesUsbMidiWhenItsSettingsSaySo) {
    EXPECT_TRUE(open_sim_port("sim:model=cz1000,usb")->carries_usb_midi());
    EXPECT_FALSE(open_sim_port("sim:model=cz1000")->carries_usb_midi());
}

// What the link does today when the instrument at the other end is a CZ-101:
// it asks for each of the 64 memories in the CZ-1's form.
struct TodaysPullFromACz101 : ::testing::Test {
    TodaysPullFromACz101() : sim(&cz101, on_own_clock()) {
        mpu_reset(sim);
        // Every request in the first test runs into this limit, so it is kept short: 64 waits of
        // 20 ms come to about 1.28 s.
        machine.answer_wait.limit = std::chrono::milliseconds(20);
    }
    // The order of these members matters: the interface keeps the instrument's address and the
    // machine is built on the console and the interface, so each must be declared after what it
    // uses.
    SimCz1 cz101{SimCz1::Settings{.model = Model::cz101}};
    SimMpu sim;
    ScreenConsole console{20};
    Machine machine{console, sim};
};

// A request that returns normally is a failure; each must end in a cut whose cause is silence. The
// counts then show that the instrument did receive all 64 and took none for a download.
TEST_F(TodaysPullFromACz101, GetsNoAnswerToAnyOfItsSixtyFourRequests) {
    for (std::int16_t location = 0; location < memory_locations; ++location) {
        Tone tone{};
        try {
            cz_request_tone(machine, 0, location, tone);
            ADD_FAILURE() << "an answer for location " << location;
        } catch (const TransferCut& cut) {
            EXPECT_EQ(cut.cause, TransferCut::Cause::no_answer) << location;
        }
    }
    EXPECT_EQ(cz101.counts().downloads, 0);
    EXPECT_EQ(cz101.counts().broken_messages, memory_locations) << "every 0x11 request is none of its messages";
}

TEST_F(TodaysPullFromACz101, InItsOwnFormReadsEachInternalToneAgainAt0x30To0x3F) {
    for (std::uint8_t location = 0x20; location < 0x40; ++location) {
        // The machine has not been told the model here, so the form and the number of bytes are
        // passed explicitly.
        Bytes tone = cz_request_data(machine, 0, cz::send_request_101, location, name_offset);
        // The mask clears bit 4: 0x35 & 0x2F = 0x25, while 0x25 stays as it is. The 32 requests
        // therefore read 16 tones twice.
        const Tone& internal = cz101.memory(location & 0x2F);
        EXPECT_TRUE(std::equal(tone.begin(), tone.end(), internal.begin())) << int(location);
    }
    EXPECT_EQ(cz101.counts().downloads, 32);
}

// Told which model is at the other end, the link speaks its form.
struct LinkToAModel : ::testing::Test {
    // Builds instrument, interface and machine anew, each on the one before, so counts and the
    // record of sent bytes start empty. A test may call it again for another model, but references
    // taken from the earlier instrument are then stale.
    void play(Model model) {
        instrument = std::make_unique<SimCz1>(SimCz1::Settings{.model = model});
        sim = std::make_unique<SimMpu>(instrument.get(), on_own_clock());
        mpu_reset(*sim);
        machine = std::make_unique<Machine>(console, *sim);
        machine->answer_wait.limit = std::chrono::milliseconds(200);
        // Without this the link would ask in the CZ-1's form, which the other models leave
        // unanswered.
        machine->instrument = model;
    }
    std::unique_ptr<SimCz1> instrument;
    std::unique_ptr<SimMpu> sim;
    ScreenConsole console{20};
    std::unique_ptr<Machine> machine;
};

TEST_F(LinkToAModel, ACz101sToneComesAsItsBytesWithABlankName) {
    play(Model::cz101);
    Tone tone{};
    cz_request_tone(*machine, 0, 0x24, tone);
    EXPECT_TRUE(std::equal(tone.begin(), tone.begin() + name_offset, instrument->memory(0x24).begin()));
    // The tone started as zeros and the short form brings no name, so these spaces must have been
    // filled in on the host's side.
    EXPECT_TRUE(std::all_of(tone.begin() + name_offset, tone.end(), [](std::uint8_t c) { return c == 0x20; }));
    EXPECT_EQ(instrument->counts().downloads, 1);
}

TEST_F(LinkToAModel, AToneSentToACz5000GoesInItsFormWithTheCz1OnlyNibblesCleared) {
    play(Model::cz5000);
    Tone tone = SimCz1::generated_tone(0x05);
    // The high nibble has to go and the low one stay: 0xA7 becomes 0x07. That byte is checked
    // against the literal value, the rest against the conversion function.
    tone[16] = 0xA7;  // a CZ-1 line level in the high nibble of the line 1 level byte
    NameTable names{};
    cz_send_tone(*machine, 0, 0x3F, tone, names);
    const Tone& stored = instrument->memory(0x3F);
    EXPECT_EQ(stored[16], 0x07);
    for (std::size_t at = 0; at < name_offset; ++at) {
        if (at == 16) continue;
        EXPECT_EQ(stored[at], cz::cz101_converted(tone)[at]) << at;
    }
    // Location 0x3F is 0x3F - 0x20 = 31 counted from zero, hence the 32nd entry. The name is kept
    // in the host's table although the form sent to the instrument has no room for it.
    EXPECT_TRUE(std::equal(names.begin() + 31 * name_length, names.begin() + 32 * name_length, tone.begin() + name_offset))
        << "memory 32's entry names the tone sent";
}

TEST_F(LinkToAModel, NothingIsAuditionedWhereTheModelHasNoEditBuffer) {
    play(Model::cz230s);
    // A copy, not a reference, so it can show a change. On this model 0x60 is a user memory, and a
    // tone sent there for audition would overwrite it.
    const Tone user_96 = instrument->memory(0x60);
    EXPECT_EQ(cz_send_to_edit_buffer(*machine, 0, SimCz1::generated_tone(0x05)), EditBufferSend::no_edit_buffer);
    EXPECT_EQ(instrument->memory(0x60), user_96);
    EXPECT_EQ(instrument->counts().uploads, 0);
    EXPECT_TRUE(sim->record().sent.empty());

    // The same call on a model with an edit buffer does upload, which shows that the silence above
    // comes from the model and not from the setup.
    play(Model::cz1);
    EXPECT_EQ(cz_send_to_edit_buffer(*machine, 0, SimCz1::generated_tone(0x05)), EditBufferSend::sent);
    EXPECT_EQ(instrument->counts().uploads, 1);
}

// A model that offers no tone from its panel is said so at once: nothing is waited for.
TEST_F(LinkToAModel, AModelThatOffersNoToneFromItsPanelIsToldAtOnce) {
    for (const cz::ModelInfo& model : cz::models()) {
        if (model.offers_panel_tones) continue;
        SCOPED_TRACE(model.name);
        play(model.model);
        bool key_asked = false;
        // The callback records that it was asked and returns true. If it is never called and
        // nothing was sent, the refusal came before any waiting began.
        const Offer offer = take_offered_tone(*machine, 3, [&](Key) { return key_asked = true; });
        EXPECT_EQ(offer.loss, Offer::Loss::not_offered);
        EXPECT_FALSE(offer.tone);
        EXPECT_FALSE(key_asked);
        EXPECT_TRUE(sim->record().sent.empty());
    }
}

}  // namespace
}  // namespace czlib
