// The exchange through the interfaces people have: a USB MIDI interface that
// holds back part of a group, clock bytes among the answer, an unrequested
// tone message from the panel, and answers that arrive garbled.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "commands/transfer_report.h"
#include "link/link_fixture.h"
#include "link/name_scan.h"
#include "link/transfer.h"
#include "support/named_request.h"

namespace czlib {
namespace {

using testing::entry_text;
using testing::LinkTest;
using testing::named_tone;

// Tests put such a tone into the destination before a request, so that a stored answer can be told
// from a destination left alone.
Tone filled(std::uint8_t value) {
    Tone tone;
    tone.fill(value);
    return tone;
}

OperationMemory filled_operation_memory(std::uint8_t value) {
    OperationMemory memory;
    memory.fill(value);
    return memory;
}

// One kind of interface to run the exchange through. The name becomes part of the test's name, so
// it must be unique and hold only letters, digits and underscores.
struct UsbCase {
    const char* name;
    SimMpu::Options options;
};

// Builds the link fixture with the interface options of the case, and adds a second machine on the
// same simulated interface with its own console, for exchanges with long quiet stretches.
class ThroughTheInterface : public LinkTest, public ::testing::WithParamInterface<UsbCase> {
public:
    ThroughTheInterface() : LinkTest(1, GetParam().options) {}
    // A paced upload leaves the line quiet for most of its 95 ms.
    ScreenConsole patient{2000};
    // Built from `patient`, which must therefore stay declared above it: members are constructed
    // in the order they are declared.
    Machine patient_machine{patient, sim};
};

TEST_P(ThroughTheInterface, DownloadAndUploadComplete) {
    Tone tone = filled(0x77);
    cz_request_tone(patient_machine, 0, 5, tone);
    EXPECT_EQ(tone, cz1.memory(5));

    NameTable names{};
    const Tone sent = named_tone("THROUGH USB", 0x3A);
    cz_send_tone(patient_machine, 0, 9, sent, names);
    EXPECT_EQ(cz1.memory(9), sent);
    // A name entry is padded with spaces to 16 characters: 11 of the name and 5 spaces.
    EXPECT_EQ(entry_text(names, 9), "THROUGH USB     ");
    // One download and one upload: the exchange went through at the first attempt, and the
    // instrument is not left waiting in the middle of one.
    EXPECT_EQ(cz1.counts().downloads, 1);
    EXPECT_EQ(cz1.counts().uploads, 1);
    EXPECT_TRUE(cz1.idle());
}

// The intervals for clock and active sensing differ (3 and 5 in the last case), so the extra bytes
// fall at changing places in the messages. The last argument takes each test's suffix from the
// case, such as "usb_paced".
INSTANTIATE_TEST_SUITE_P(Interfaces, ThroughTheInterface,
                         ::testing::Values(UsbCase{"usb", {.usb = true}}, UsbCase{"usb_paced", {.paced = true, .usb = true}},
                                           UsbCase{"clock", {.clock_every = 7}},
                                           UsbCase{"usb_clock_sensing", {.active_sensing_every = 5, .clock_every = 3, .usb = true}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkTest, ScanThroughAUsbInterfaceReadsEveryName) {
    sim.options().usb = true;
    NameTable names{};
    scan_cz_names(machine, 0, names);
    // Three names are compared in full; the download count below covers the rest, with one read
    // for each memory location and none repeated.
    for (int location : {0, 31, 63}) {
        auto name = tone_name(cz1.memory(location));
        EXPECT_EQ(entry_text(names, location), std::string(name.begin(), name.end()));
    }
    EXPECT_EQ(cz1.counts().downloads, memory_locations);
}

TEST_F(LinkTest, AnUnrequestedPanelMessageBeforeTheAnswerIsSkipped) {
    cz1.settings().offer_before_answers = true;
    Tone tone = filled(0x77);
    cz_request_tone(machine, 0, 12, tone);
    EXPECT_EQ(tone, cz1.memory(12));

    NameTable names{};
    cz_send_tone(machine, 0, 13, named_tone("AFTER THE PANEL"), names);
    EXPECT_EQ(cz1.memory(13), named_tone("AFTER THE PANEL"));
    EXPECT_EQ(entry_text(names, 13), "AFTER THE PANEL ");
    // One offer for each of the two exchanges above: the instrument gave both up, and neither was
    // taken for the answer.
    EXPECT_EQ(cz1.counts().offers_given_up, 2);
}

// Passes the instrument's bytes on, with one of them changed as a bad cable
// or a merge box would: `change` gets the index of each byte the instrument
// sends (0: the first of its answer) and may alter or drop it.
class Garbling : public MidiDevice {
public:
    Garbling(MidiDevice& device, std::function<bool(std::size_t, std::uint8_t&)> change)
        : device_(device), change_(std::move(change)) {}
    // Collects the instrument's answer to this one byte in a list of its own, so that whatever
    // `reply` already holds is neither altered nor counted.
    void receive(std::uint8_t byte, std::vector<std::uint8_t>& reply) override {
        std::vector<std::uint8_t> own;
        device_.receive(byte, own);
        // The index counts the bytes the instrument sent, dropped ones included. After byte 50 is
        // dropped, the instrument's byte 294 therefore reaches the host as its byte 293.
        for (std::uint8_t sent : own)
            if (change_(count_++, sent)) reply.push_back(sent);
    }
    std::string description() const override { return device_.description(); }

private:
    MidiDevice& device_;
    std::function<bool(std::size_t, std::uint8_t&)> change_;
    // Never set back, so an index refers to the first answer only for a newly made object; each
    // case below makes its own.
    std::size_t count_ = 0;
};

// Returns true for every byte, so the answer keeps its length and just one value differs. The
// captures are by value because the function is used long after this call has returned.
std::function<bool(std::size_t, std::uint8_t&)> replace(std::size_t at, std::uint8_t with) {
    return [=](std::size_t index, std::uint8_t& byte) {
        if (index == at) byte = with;
        return true;
    };
}

// A tone comes back as F0 44 00 00 7n 30, 288 nibbles and F7 (295 bytes), an
// operation memory with 40 nibbles (47 bytes).
// A tone of the CZ-101 family comes back with 256 nibbles (263 bytes).
TEST(GarbledAnswer, IsACutShortTransferNamingWhatWasWrongAndStoresNothing) {
    using Cause = TransferCut::Cause;
    // The order matters: the value is the index into the table of request codes further down.
    enum Asked { cz1_tone, operation_memory, cz101_tone };
    struct Case {
        const char* what;
        Asked asked;
        std::function<bool(std::size_t, std::uint8_t&)> change;
        Cause cause;
        const char* says;
    };
    // The positions follow from the lengths above. In a CZ-1 tone the nibbles are bytes 6 to 293
    // and F7 is byte 294; an operation memory has them at 6 to 45 and a CZ-101 tone at 6 to 261.
    // With a nibble lost, F7 arrives one place early, where a nibble is still due, so the reported
    // byte is 293 or 45. A changed header byte is another matter: no answer is recognised at all,
    // and the cause is no_answer.
    const Case cases[] = {
        {"a nibble above 0x0F", cz1_tone, replace(141, 0x1F), Cause::bad_answer, "garbled at byte 141"},
        {"the first nibble 0x10", cz1_tone, replace(6, 0x10), Cause::bad_answer, "garbled at byte 6 (0x10)"},
        {"the last nibble 0x7F", cz1_tone, replace(293, 0x7F), Cause::bad_answer, "garbled at byte 293 (0x7F)"},
        {"an operation memory's first nibble 0x10", operation_memory, replace(6, 0x10), Cause::bad_answer,
         "garbled at byte 6 (0x10)"},
        {"an operation memory's last nibble 0x7F", operation_memory, replace(45, 0x7F), Cause::bad_answer,
         "garbled at byte 45 (0x7F)"},
        {"a CZ-101 tone's first nibble 0x10", cz101_tone, replace(6, 0x10), Cause::bad_answer, "garbled at byte 6 (0x10)"},
        {"a CZ-101 tone's nibble 0x40", cz101_tone, replace(100, 0x40), Cause::bad_answer, "garbled at byte 100 (0x40)"},
        {"a CZ-101 tone's last nibble 0x7F", cz101_tone, replace(261, 0x7F), Cause::bad_answer, "garbled at byte 261 (0x7F)"},
        {"a note-on among the nibbles", cz1_tone, replace(100, 0x90), Cause::bad_answer, "garbled at byte 100"},
        {"one nibble lost", cz1_tone, [](std::size_t index, std::uint8_t&) { return index != 50; }, Cause::bad_answer,
         "garbled at byte 293"},
        {"no F7 at the end", cz1_tone, replace(294, 0x05), Cause::bad_answer, "garbled at byte 294"},
        {"an operation memory's nibble above 0x0F", operation_memory, replace(20, 0x1F), Cause::bad_answer, "garbled at byte 20 (0x1F)"},
        {"a note-on among its nibbles", operation_memory, replace(30, 0x90), Cause::bad_answer, "garbled at byte 30 (0x90)"},
        {"one of its nibbles lost", operation_memory, [](std::size_t index, std::uint8_t&) { return index != 10; }, Cause::bad_answer,
         "garbled at byte 45 (0xF7)"},
        {"no F7 at its end", operation_memory, replace(46, 0x05), Cause::bad_answer, "garbled at byte 46 (0x05)"},
        {"its answer's header garbled", operation_memory, replace(5, 0x31), Cause::no_answer, "No answer from the CZ-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const cz::Model model = c.asked == cz101_tone ? cz::Model::cz101 : cz::Model::cz1;
        // Instrument, cable and interface are made anew for each case, so no half-finished
        // exchange or byte count carries over from the one before.
        SimCz1 cz1(SimCz1::Settings{.model = model});
        Garbling cable(cz1, c.change);
        ProbedSimMpu sim(&cable, on_own_clock());
        mpu_reset(sim);
        ScreenConsole console{300};
        // The 200 ms limit keeps the case that ends without an answer short.
        Machine machine{console, sim, AnswerWait{std::chrono::milliseconds(200), std::nullopt}};
        machine.instrument = model;
        const std::uint8_t location = c.asked == cz101_tone ? 0x20 : 7;
        Tone tone = filled(0x77);
        OperationMemory memory;
        memory.fill(0x77);
        try {
            if (c.asked == operation_memory)
                cz_request_operation_memory(machine, 0, 4, memory);
            else
                cz_request_tone(machine, 0, location, tone);
            // Reached only if the request returned normally. It records a failure without leaving
            // the test, so the checks that nothing was stored still run.
            ADD_FAILURE() << "taken as good";
        } catch (const TransferCut& cut) {
            EXPECT_EQ(cut.cause, c.cause);
            // What was asked travels with the cut as data.
            EXPECT_EQ(cut.way, TransferCut::Way::download);
            // Indexed by `asked`: 0x11 for a named tone, 0x12 for an operation memory, 0x10 for a
            // tone without a name.
            const std::uint8_t code[] = {0x11, 0x12, 0x10};
            EXPECT_EQ(cut.code, code[c.asked]);
            EXPECT_EQ(cut.location, c.asked == operation_memory ? 4 : location);
            EXPECT_NE(transfer_cut_text(cut).find(c.says), std::string::npos) << transfer_cut_text(cut);
            // A garbled answer is told in a single line of at most 80 characters. The text for no
            // answer is a checklist over several lines, so the limit is not applied to it.
            if (c.cause == Cause::bad_answer) {
                EXPECT_LE(transfer_cut_text(cut).size(), 80u) << transfer_cut_text(cut);
            }
        }
        // Both destinations are checked in every case; the one that was not asked for must be
        // untouched as well.
        EXPECT_EQ(tone, filled(0x77)) << "nothing stored";
        EXPECT_EQ(memory, filled_operation_memory(0x77)) << "nothing stored";
    }
}

// A CZ-1 read as a CZ-101 that answers the 128-byte request with its named
// form: the answer fits the named shape, not the one asked for, so it tells
// the instrument is a CZ-1.
TEST(NamedAnswer, ToTheRequestOfAModelWithoutNamesIsACutThatStoresNothing) {
    SimCz1 cz1(SimCz1::Settings{.model = cz::Model::cz1});
    testing::NamedRequest cable(cz1);
    ProbedSimMpu sim(&cable, on_own_clock());
    mpu_reset(sim);
    ScreenConsole console{300};
    Machine machine{console, sim, AnswerWait{std::chrono::milliseconds(200), std::nullopt}};
    // The mismatch under test: the instrument is a CZ-1 while the machine is told it is a CZ-101,
    // and so asks for the form without a name.
    machine.instrument = cz::Model::cz101;
    Tone tone = filled(0x77);
    try {
        cz_request_tone(machine, 0, 0x24, tone);
        ADD_FAILURE() << "taken as good";
    } catch (const TransferCut& cut) {
        EXPECT_EQ(cut.cause, TransferCut::Cause::named_answer);
        EXPECT_EQ(transfer_cut_text(cut),
                  "The instrument answered with a named tone, as only the CZ-1 does, though this collection is kept for the "
                  "CZ-101: nothing was stored. Give --instrument=cz1 if it is a CZ-1 (czlib identify finds out which it is).");
    }
    EXPECT_EQ(tone, filled(0x77)) << "nothing stored";
}

// A silent instrument: tone data disabled, as after every power-on.
struct SilentInstrument : LinkTest {
    // Runs after the base fixture has built `cz1`, so the setting is in force before a test sends
    // anything.
    SilentInstrument() { cz1.settings().tone_data = false; }
};

TEST_F(SilentInstrument, AnExchangeEndsAfterTheLimitWithTheChecklist) {
    // Set first, because `waiting` is built from this answer_wait two lines down.
    machine.answer_wait.limit = std::chrono::milliseconds(300);
    ScreenConsole patient{5000};
    Machine waiting{patient, sim, machine.answer_wait};
    struct Case {
        const char* direction;
        std::function<void(NameTable&)> run;
    };
    const Case cases[] = {
        {"download", [&](NameTable&) {
             Tone tone = filled(0x77);
             cz_request_tone(waiting, 0, 3, tone);
             EXPECT_EQ(tone, filled(0x77));
         }},
        {"upload", [&](NameTable& names) { cz_send_tone(waiting, 0, 3, named_tone("UNHEARD"), names); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        NameTable names{};
        // Taken from the simulated interface, the clock on which the limit is measured below.
        auto started = sim.now();
        try {
            c.run(names);
            ADD_FAILURE() << "no cut";
        } catch (const TransferCut& cut) {
            EXPECT_EQ(cut.cause, TransferCut::Cause::no_answer);
            std::string text = transfer_cut_text(cut);
            for (const char* item : {"within 0.3 seconds", "MIDI channel 1", "port sim", "SYSTEM EXCLUSIVE TONE DATA = ENA",
                                     "DIS after power-on", "MIDI on", "operation-memory mode"})
                EXPECT_NE(text.find(item), std::string::npos) << item << " in " << text;
            // Memory protect stops only a send.
            EXPECT_EQ(text.find("memory protect off") != std::string::npos, c.direction == std::string("upload")) << text;
        }
        // On the interface's own clock: the limit, and the short settling after the cut.
        auto waited = sim.now() - started;
        EXPECT_GE(waited, std::chrono::milliseconds(300));
        EXPECT_LT(waited, std::chrono::milliseconds(400));
        // A failed upload must not enter the name it was sending.
        EXPECT_EQ(names, NameTable{});
    }
    // One refused request for each direction: a silent instrument is not asked again.
    EXPECT_EQ(cz1.counts().refused_requests, 2);
}

TEST_F(LinkTest, EditBufferAndOperationMemoriesGoThroughTheSameExchange) {
    sim.options().usb = true;
    NameTable names;
    // Filled with a letter instead of left blank, so that any entry written by mistake would show
    // in the comparison below.
    names.fill('n');
    const Tone heard = named_tone("HEARD NOT KEPT", 0x21);
    cz_send_tone(machine, 0, cz::edit_buffer, heard, names);
    // The same tone goes a second time through the function made for the edit buffer, which
    // returns how the sending ended.
    EXPECT_EQ(cz_send_to_edit_buffer(machine, 0, heard), EditBufferSend::sent);
    EXPECT_EQ(cz1.edit_buffer(), heard);
    NameTable untouched;
    untouched.fill('n');
    EXPECT_EQ(names, untouched) << "the edit buffer has no name entry";
    Tone back{};
    cz_request_tone(machine, 0, cz::edit_buffer, back);
    EXPECT_EQ(back, heard);

    OperationMemory memory{};
    cz_request_operation_memory(machine, 0, 17, memory);
    EXPECT_EQ(memory, SimCz1::generated_operation_memory(17));
    // A value of its own, so that the memory read back at 18 comes from this upload.
    memory.fill(0x0C);
    cz_send_operation_memory(machine, 0, 18, memory);
    EXPECT_EQ(cz1.operation_memory(18), memory);

    // The CZ-101 form: 128 bytes, the name stays.
    std::vector<std::uint8_t> unnamed = cz_request_data(machine, 0, cz::send_request_101, 2, name_offset);
    EXPECT_TRUE(std::equal(unnamed.begin(), unnamed.end(), cz1.memory(2).begin()));
    // name_offset is the count asked for and also where the name begins in a Tone, so the answer
    // holds everything before the name.
    EXPECT_EQ(unnamed.size(), name_offset);
}

}  // namespace
}  // namespace czlib
