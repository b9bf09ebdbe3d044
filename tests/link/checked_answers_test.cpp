// The exchange through the interfaces people have: a USB MIDI interface that
// holds back part of a group, clock bytes among the answer, an unrequested
// tone message from the panel, and answers that arrive garbled.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "link/link_fixture.h"
#include "link/name_scan.h"
#include "link/transfer.h"

namespace czlib {
namespace {

using testing::entry_text;
using testing::LinkTest;
using testing::named_tone;

Tone filled(std::uint8_t value) {
    Tone tone;
    tone.fill(value);
    return tone;
}

struct UsbCase {
    const char* name;
    SimMpu::Options options;
};

class ThroughTheInterface : public LinkTest, public ::testing::WithParamInterface<UsbCase> {
public:
    ThroughTheInterface() : LinkTest(1, GetParam().options) {}
    // A paced upload leaves the line quiet for most of its 95 ms.
    ScreenConsole patient{2000};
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
    EXPECT_EQ(entry_text(names, 9), "THROUGH USB     ");
    EXPECT_EQ(cz1.counts().downloads, 1);
    EXPECT_EQ(cz1.counts().uploads, 1);
    EXPECT_TRUE(cz1.idle());
}

INSTANTIATE_TEST_SUITE_P(Interfaces, ThroughTheInterface,
                         ::testing::Values(UsbCase{"usb", {.usb = true}}, UsbCase{"usb_paced", {.paced = true, .usb = true}},
                                           UsbCase{"clock", {.clock_every = 7}},
                                           UsbCase{"usb_clock_sensing", {.active_sensing_every = 5, .clock_every = 3, .usb = true}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkTest, ScanThroughAUsbInterfaceReadsEveryName) {
    sim.options().usb = true;
    NameTable names{};
    scan_cz_names(machine, 0, names);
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
    EXPECT_EQ(cz1.counts().offers_given_up, 2);
}

// Passes the instrument's bytes on, with one of them changed as a bad cable
// or a merge box would: `change` gets the index of each byte the instrument
// sends (0: the first of its answer) and may alter or drop it.
class Garbling : public MidiDevice {
public:
    Garbling(MidiDevice& device, std::function<bool(std::size_t, std::uint8_t&)> change)
        : device_(device), change_(std::move(change)) {}
    void receive(std::uint8_t byte, std::vector<std::uint8_t>& reply) override {
        std::vector<std::uint8_t> own;
        device_.receive(byte, own);
        for (std::uint8_t sent : own)
            if (change_(count_++, sent)) reply.push_back(sent);
    }
    std::string description() const override { return device_.description(); }

private:
    MidiDevice& device_;
    std::function<bool(std::size_t, std::uint8_t&)> change_;
    std::size_t count_ = 0;
};

TEST(GarbledAnswer, IsACutShortTransferNamingWhatWasWrongAndStoresNothing) {
    struct Case {
        const char* what;
        std::function<bool(std::size_t, std::uint8_t&)> change;
        const char* says;
    };
    auto replace = [](std::size_t at, std::uint8_t with) {
        return [=](std::size_t index, std::uint8_t& byte) {
            if (index == at) byte = with;
            return true;
        };
    };
    const Case cases[] = {
        {"a nibble above 0x0F", replace(141, 0x1F), "garbled at byte 141"},
        {"a note-on among the nibbles", replace(100, 0x90), "garbled at byte 100"},
        {"one nibble lost", [](std::size_t index, std::uint8_t&) { return index != 50; }, "garbled at byte 293"},
        {"no F7 at the end", replace(294, 0x05), "garbled at byte 294"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimCz1 cz1;
        Garbling cable(cz1, c.change);
        ProbedSimMpu sim(&cable);
        mpu_reset(sim);
        ScreenConsole console{300};
        Machine machine{console, sim};
        Tone tone = filled(0x77);
        try {
            cz_request_tone(machine, 0, 7, tone);
            ADD_FAILURE() << "taken as good";
        } catch (const TransferCut& cut) {
            EXPECT_EQ(cut.cause, TransferCut::Cause::bad_answer);
            EXPECT_NE(std::string(cut.what()).find(c.says), std::string::npos) << cut.what();
            EXPECT_LE(std::string(cut.what()).size(), 80u) << cut.what();
        }
        EXPECT_EQ(tone, filled(0x77)) << "nothing stored";
    }
}

}  // namespace
}  // namespace czlib
