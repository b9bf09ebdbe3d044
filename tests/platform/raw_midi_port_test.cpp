// The MIDI port over a device path, tried on a pty pair: the test holds the
// master side and plays the instrument, the port opens the slave by its path.

#include <fcntl.h>
#include <gtest/gtest.h>

#include <optional>
#include <poll.h>
#include <pty.h>
#include <sys/sysmacros.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <thread>
#include <vector>

#include "commands/transfer_report.h"
#include "link/mpu.h"
#include "link/transfer.h"
#include "core/console.h"
#include "core/errors.h"
#include "platform/midi/raw_midi_port.h"
#include "shell/ports.h"
#include "support/pipe_keyboard.h"
#include "support/temp_dir.h"

namespace czlib {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

using testing::PipeKeyboard;

// Counts the calling thread alone, so the instrument threads the tests start add nothing to the
// figure.
double thread_cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Each test gets a fresh pty pair and an open port. The slave descriptor stays open beside the
// port's own, so the terminal outlives the port and its settings can be looked at after the port
// is closed.
class RawMidiPortTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
        // ttyname returns a buffer that a later call may overwrite; the assignment copies it.
        path_ = ::ttyname(slave_);
        port_ = open_midi_port(path_);
    }
    void TearDown() override {
        // The port goes first, while both ends of the pty are still open to it. A test that closes
        // the master itself sets master_ to -1, so that it is not closed twice.
        port_.reset();
        if (master_ >= 0) ::close(master_);
        ::close(slave_);
    }

    // Needed before any exchange of data: until UART mode is on, the port does not pass the
    // instrument's bytes to the host.
    void reset_into_uart_mode() { mpu_reset(*port_); }

    // What the instrument sends.
    void device_sends(const Bytes& bytes) { ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }

    // What has reached the instrument within `time`, stopping early once `expected` bytes are there.
    Bytes device_receives(std::size_t expected, std::chrono::milliseconds time = 2s) {
        Bytes got;
        auto deadline = std::chrono::steady_clock::now() + time;
        // Polling in steps of at most 50 ms lets the deadline be looked at again. If it passes,
        // the bytes so far are returned, and the caller's comparison fails instead of hanging. A
        // read takes what is there, so the result can also be longer than `expected`.
        while (got.size() < expected && std::chrono::steady_clock::now() < deadline) {
            pollfd fd{master_, POLLIN, 0};
            if (::poll(&fd, 1, 50) <= 0) continue;
            std::uint8_t chunk[4096];
            ssize_t n = ::read(master_, chunk, sizeof chunk);
            if (n > 0) got.insert(got.end(), chunk, chunk + n);
        }
        return got;
    }

    // Bytes the host takes from the port, waiting for each at most `time`.
    Bytes host_receives(std::size_t count, std::chrono::milliseconds time = 2s) {
        Bytes got;
        while (got.size() < count) {
            // The deadline starts anew for each byte, so the whole call can take up to `count`
            // times `time`.
            auto deadline = Clock::now() + time;
            // The status bit is set while there is nothing to read. A wait may end without a byte,
            // which is why the status is asked again after it.
            while (port_->read_status() & mpu::receive_empty) {
                if (Clock::now() >= deadline) return got;
                port_->wait(WaitFor::received, nullptr, deadline);
            }
            got.push_back(port_->read_data());
        }
        return got;
    }

    // -1 marks the master as closed, as TearDown reads it.
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
    std::unique_ptr<MpuPort> port_;
};

TEST_F(RawMidiPortTest, AnswersResetAndUartModeWithTheAcknowledge) {
    EXPECT_EQ(port_->name(), path_);
    EXPECT_NE(port_->description().find("raw mode"), std::string::npos) << port_->description();
    EXPECT_TRUE(port_->read_status() & mpu::receive_empty);
    // The acknowledge is the one byte a reset leaves to be read: the status shows it waiting, and
    // reading it empties the port again.
    port_->write_command(mpu::reset_command);
    EXPECT_FALSE(port_->read_status() & mpu::receive_empty);
    EXPECT_EQ(port_->read_data(), mpu::acknowledge);
    EXPECT_TRUE(port_->read_status() & mpu::receive_empty);
    port_->write_command(mpu::uart_mode_command);
    EXPECT_EQ(port_->read_data(), mpu::acknowledge);
    // In UART mode a further UART-mode command is not a command the interface takes.
    port_->write_command(mpu::uart_mode_command);
    EXPECT_TRUE(port_->read_status() & mpu::receive_empty);

    // Runs the whole reset from a port already in UART mode, and within a time that leaves no room
    // for a long wait on an answer.
    auto started = Clock::now();
    reset_into_uart_mode();
    EXPECT_LT(Clock::now() - started, 500ms);
}

TEST_F(RawMidiPortTest, ATerminalLineCarriesNoUsbMidi) { EXPECT_FALSE(port_->carries_usb_midi()); }

// A sysfs tree as the kernel lays it out for the MIDI port of a sound card on
// a USB interface: the device's entry, its card, the interface and its driver.
TEST(RawMidiDevice, IsUsbMidiWhereTheSoundCardsDriverIsTheUsbMidiClassDriver) {
    namespace fs = std::filesystem;
    czlib::testing::TempDir dir;
    struct Case {
        const char* driver;
        bool usb;
    };
    for (const Case c : {Case{"snd-usb-audio", true}, Case{"snd_hda_intel", false}, Case{"ftdi_sio", false}}) {
        SCOPED_TRACE(c.driver);
        // A tree of its own for each driver, so the links of one case do not collide with those of
        // the next.
        const fs::path sysfs = dir.path() / c.driver;
        const fs::path interface = sysfs / "devices/pci0000:00/usb1/1-1/1-1:1.0";
        const fs::path card = interface / "sound/card1";
        fs::create_directories(card / "midiC1D0");
        fs::create_directories(sysfs / "bus/usb/drivers" / c.driver);
        fs::create_directories(sysfs / "dev/char");
        // The links form the path from device number to driver: dev/char/116:5 leads to midiC1D0,
        // its `device` to the card, the card's `device` to the USB interface, and the interface's
        // `driver` to the directory that bears the driver's name. All three trees sit on USB, so
        // the driver's name alone decides the answer.
        fs::create_directory_symlink(card, card / "midiC1D0/device");
        fs::create_directory_symlink(interface, card / "device");
        fs::create_directory_symlink(sysfs / "bus/usb/drivers" / c.driver, interface / "driver");
        fs::create_directory_symlink(card / "midiC1D0", sysfs / "dev/char/116:5");
        EXPECT_EQ(is_usb_midi_character_device(makedev(116, 5), sysfs), c.usb);
        EXPECT_FALSE(is_usb_midi_character_device(makedev(116, 6), sysfs)) << "a device sysfs does not know";
    }
}

TEST_F(RawMidiPortTest, ResetDropsPendingInput) {
    reset_into_uart_mode();
    device_sends({0x90, 0x40, 0x7F});
    // Waiting for the first byte makes sure that input has reached the port before the reset; the
    // other two are left for the reset to drop.
    ASSERT_EQ(host_receives(1), Bytes{0x90});
    port_->write_command(mpu::reset_command);
    EXPECT_EQ(port_->read_data(), mpu::acknowledge);
    EXPECT_TRUE(port_->read_status() & mpu::receive_empty);
    // Before UART mode the instrument's bytes are not passed on.
    device_sends({0xF8});
    // Nothing is expected, so this wait runs its full length and is kept short.
    EXPECT_EQ(host_receives(1, 200ms), Bytes{});
}

TEST_F(RawMidiPortTest, EveryByteValuePassesUnchangedBothWays) {
    reset_into_uart_mode();
    // The values include the ones a terminal line would act on, such as carriage return, Ctrl-C
    // and Ctrl-S, so a setting left out of raw mode shows up as a changed or missing byte.
    Bytes all(256);
    std::iota(all.begin(), all.end(), 0);

    for (std::uint8_t byte : all) {
        // All 256 bytes must go in before the instrument reads any, so the port may not turn busy
        // on so few.
        ASSERT_FALSE(port_->read_status() & mpu::transmit_busy);
        port_->write_data(byte);
    }
    EXPECT_EQ(device_receives(all.size()), all);

    device_sends(all);
    EXPECT_EQ(host_receives(all.size()), all);
}

TEST_F(RawMidiPortTest, TransmitBusyWhileTheDeviceTakesNoMore) {
    reset_into_uart_mode();
    std::size_t written = 0;
    // The bound of 4194304 bytes ends the loop for a port that never turns busy; the assertion
    // below then reports it.
    while (!(port_->read_status() & mpu::transmit_busy) && written < (1u << 22)) {
        port_->write_data(static_cast<std::uint8_t>(written & 0x7F));
        ++written;
    }
    ASSERT_TRUE(port_->read_status() & mpu::transmit_busy) << "never busy after " << written << " bytes";

    // Once the instrument has taken the bytes the port is ready again, and
    // none was lost on the way.
    Bytes arrived = device_receives(written);
    ASSERT_EQ(arrived.size(), written);
    // The values count from 0 to 127 and start over, so a lost byte puts the ones after it out of
    // step.
    for (std::size_t i = 0; i < written; ++i) ASSERT_EQ(arrived[i], i & 0x7F) << "byte " << i;
    auto deadline = Clock::now() + 2s;
    // One wait may end before there is room, so the status is asked again until the deadline.
    while ((port_->read_status() & mpu::transmit_busy) && Clock::now() < deadline)
        port_->wait(WaitFor::transmit_ready, nullptr, deadline);
    EXPECT_FALSE(port_->read_status() & mpu::transmit_busy);
}

// The waits end on what they wait for, never on a guess at how long a thread
// takes: a deadline that has passed, a byte on its way, a key, the device gone.
TEST_F(RawMidiPortTest, WaitEndsWhenAByteArrivesOrTheDeadlineHasPassed) {
    reset_into_uart_mode();
    double cpu_before = thread_cpu_seconds();
    // With a deadline already past, the wait has to return at once and leave the port empty.
    port_->wait(WaitFor::received, nullptr, Clock::now() - 1ms);
    EXPECT_TRUE(port_->read_status() & mpu::receive_empty);

    std::thread instrument([this] { device_sends({0x42}); });
    auto started = Clock::now();
    while ((port_->read_status() & mpu::receive_empty) && Clock::now() < started + 5s)
        port_->wait(WaitFor::received, nullptr, started + 5s);
    instrument.join();
    // Less than the 5 s deadline, so it was the byte that ended the wait.
    EXPECT_LT(Clock::now() - started, 4s);
    EXPECT_EQ(host_receives(1), Bytes{0x42});
    // Covers both waits above: a wait that kept polling without blocking would use far more
    // processor time than this.
    EXPECT_LT(thread_cpu_seconds() - cpu_before, 0.05);
}

TEST_F(RawMidiPortTest, ReceiveEndsOnAKeyOrHandsOnTheNextByte) {
    reset_into_uart_mode();
    PipeKeyboard keyboard;
    Screen screen;
    Console console(screen, keyboard);
    Machine machine{console, *port_};

    keyboard.press('x');
    // The receive reports the key without a byte having come in. The key is then read here, so
    // that it does not end the receives that follow.
    EXPECT_EQ(mpu_receive(machine, std::nullopt).kind, Reception::Kind::key);
    (void)keyboard.read_key();

    // The leading 0xFE is MIDI active sensing, which mpu_receive passes over: the first byte it
    // hands on is 0xF0.
    device_sends({0xFE, 0xF0, 0x44});
    for (std::uint8_t expected : {0xF0, 0x44}) {
        const Reception got = mpu_receive(machine, std::nullopt);
        EXPECT_EQ(got.kind, Reception::Kind::byte);
        EXPECT_EQ(got.byte, expected);
    }
}

TEST_F(RawMidiPortTest, TheOtherSideGoingAwayRaisesPortErrorNamingThePort) {
    reset_into_uart_mode();
    ::close(master_);
    master_ = -1;
    auto started = Clock::now();
    try {
        // Nothing but an exception leaves this loop; either call may be the one that notices the
        // hang-up.
        for (;;) {
            port_->read_status();
            port_->wait(WaitFor::received, nullptr, Clock::now() + 5s);
        }
    } catch (const PortError& failure) {
        EXPECT_NE(std::string(failure.what()).find(path_), std::string::npos) << failure.what();
    }
    // Shorter than the 5 s given to the wait, so the hang-up itself ended it.
    EXPECT_LT(Clock::now() - started, 2s);
    // The failure lasts: later reads and writes throw as well, and do not act as if the port were
    // idle.
    EXPECT_THROW(port_->read_status(), PortError);
    EXPECT_THROW(port_->write_data(0x90), PortError);
}

TEST_F(RawMidiPortTest, AMessageLargerThanTheDeviceTakesAtOnceGoesOutWholeAndInOrder) {
    reset_into_uart_mode();
    // Far more than a pty holds: the port writes what fits, waits for room
    // (EAGAIN, then poll), and writes on from where it was.
    Bytes message(256 * 1024);
    // 7 and 128 have no common factor, so the pattern passes through all 128 data values before it
    // repeats, and a piece lost or out of place breaks it unless its length is a multiple of 128.
    for (std::size_t i = 0; i < message.size(); ++i) message[i] = static_cast<std::uint8_t>(i * 7 % 128);
    Bytes arrived;
    // The instrument has to read while the message is being written, or the write would wait for
    // room that never comes. `arrived` belongs to that thread until the join.
    std::thread instrument([&] { arrived = device_receives(message.size(), 10s); });
    double cpu_before = thread_cpu_seconds();
    port_->write_message(message);
    double cpu = thread_cpu_seconds() - cpu_before;
    instrument.join();
    EXPECT_EQ(arrived, message);
    EXPECT_LT(cpu, 0.5) << "the wait for room blocks";
}

TEST_F(RawMidiPortTest, ADeviceUnpluggedMidTransferCutsItShortNamingThePort) {
    reset_into_uart_mode();
    PipeKeyboard keyboard;
    Screen screen;
    Console console(screen, keyboard);
    Machine machine{console, *port_};
    machine.answer_wait.limit = 5s;
    // The instrument answers, sends part of the tone, and is gone.
    std::thread instrument([this] {
        // Waits for nine bytes from the host first, so the port is lost in the middle of the
        // exchange and not before it.
        device_receives(9);
        Bytes part = {0xF0, 0x44, 0x00, 0x00, 0x70, 0x30};
        part.insert(part.end(), 100, 0x03);
        device_sends(part);
        ::close(master_);
    });
    Tone tone;
    // A known filling shows whether any of the 106 bytes that did arrive, header included, got
    // into the caller's tone.
    tone.fill(0x77);
    try {
        cz_request_tone(machine, 0, 4, tone);
        ADD_FAILURE() << "no failure";
    } catch (const TransferCut& cut) {
        EXPECT_EQ(cut.cause, TransferCut::Cause::port_failure);
        EXPECT_NE(transfer_cut_text(cut).find(path_), std::string::npos) << transfer_cut_text(cut);
    }
    instrument.join();
    // Set after the join, because the thread still uses master_; it keeps TearDown from closing
    // the descriptor again.
    master_ = -1;
    Tone untouched;
    untouched.fill(0x77);
    EXPECT_EQ(tone, untouched);
    // czlib goes on: the next exchange fails the same way instead of hanging.
    EXPECT_THROW(cz_request_tone(machine, 0, 5, tone), TransferCut);
}

TEST_F(RawMidiPortTest, GivesTheTerminalItsSettingsBackWhenClosed) {
    termios raw{};
    // slave_ is the same terminal the port has open, so its settings are the ones the port made.
    ASSERT_EQ(::tcgetattr(slave_, &raw), 0);
    // ICANON would hold input back until a line ends, ECHO would send received bytes back to the
    // instrument, and ISIG would turn some byte values into signals.
    EXPECT_FALSE(raw.c_lflag & (ICANON | ECHO | ISIG));
    // TearDown resets the pointer again, which does nothing once it is empty.
    port_.reset();
    termios restored{};
    ASSERT_EQ(::tcgetattr(slave_, &restored), 0);
    EXPECT_TRUE(restored.c_lflag & ICANON);
}

TEST(MidiPorts, ADeviceThatSendsWithoutEndIsRefusedAtTheReset) {
    // Opening stands outside the try block, so it has to succeed: the refusal belongs to the
    // reset, where the unending input is met.
    std::unique_ptr<MpuPort> port = open_midi_port("/dev/zero");
    auto started = std::chrono::steady_clock::now();
    try {
        mpu_reset(*port);
        ADD_FAILURE() << "a device of endless zero bytes passed for a MIDI interface";
    } catch (const PortError& failure) {
        EXPECT_NE(std::string(failure.what()).find("MIDI port /dev/zero: "), std::string::npos) << failure.what();
        EXPECT_NE(std::string(failure.what()).find("without end"), std::string::npos) << failure.what();
    }
    // Bounds the reset in time, since clearing the input of such a device until it is empty would
    // never end.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
}

TEST(MidiPorts, APortThatCannotBeOpenedIsNamedWithTheReason) {
    struct Case {
        std::string name;
        std::optional<std::string> reason;  // none: the sound system's own, whatever its words
    };
    const Case cases[] = {
        {"/nonexistent/midi1", std::strerror(ENOENT)},
        {"/", std::strerror(EISDIR)},
        {"hw:99,0", std::nullopt},
    };
    for (const Case& c : cases) {
        try {
            open_midi_port(c.name);
            ADD_FAILURE() << c.name << " opened";
        } catch (const PortError& failure) {
            std::string message = failure.what();
            const std::string lead = "MIDI port " + c.name + ": cannot open: ";
            // rfind from position 0 finds the lead at the very start or not at all, so the substr
            // below cuts off exactly the lead.
            ASSERT_EQ(message.rfind(lead, 0), 0u) << message;
            std::string reason = message.substr(lead.size());
            // For the two paths the reason must be the system's own text for the error; for the
            // sound system's port name it is enough that some reason follows.
            if (c.reason)
                EXPECT_EQ(reason, *c.reason);
            else
                EXPECT_GE(reason.size(), 3u) << "a reason is given: " << message;
        }
    }
}

TEST(MidiPorts, WhatIsNoMidiDeviceOrNoPortIsCalledSo) {
    testing::TempDir directory;
    testing::put_file("file", {1, 2, 3});
    struct Case {
        std::string name;
        std::string says;
    };
    // The same file stands here twice: with a slash it is a path and is refused for what it is,
    // without one it is looked up as a port name and not found.
    const Case cases[] = {
        {"/dev/null", "MIDI port /dev/null: refused: it reads to an end, as a file does: not a MIDI device"},
        {"./file", "MIDI port ./file: refused: it is a regular file, not a MIDI device"},
        {"file", "MIDI port file: cannot open: there is no port of that name (czlib --list-midi lists the ports; a device "
                 "file is named by its path, such as /dev/snd/midiC1D0)"},
    };
    for (const Case& c : cases) {
        try {
            std::unique_ptr<MpuPort> port = open_midi_port(c.name);
            // Opening and reset share the try block, because a refusal may come from either one.
            mpu_reset(*port);
            ADD_FAILURE() << c.name << " passed for a MIDI port";
        } catch (const PortError& failure) {
            EXPECT_EQ(std::string(failure.what()), c.says);
        }
    }
}

TEST(MidiPorts, WithoutARawMidiPortTheDefaultSaysSoAtEveryExchangeAndMakesNothingUp) {
    std::vector<MidiPortInfo> ports = list_midi_ports();
    for (const MidiPortInfo& port : ports) EXPECT_TRUE(port.name.starts_with("hw:")) << port.name;
    // The rest needs a machine without a raw MIDI port, so it is skipped where one is found.
    if (!ports.empty()) GTEST_SKIP() << "this machine has a raw MIDI port";
    std::unique_ptr<MpuPort> port = open_default_midi_port();
    EXPECT_TRUE(is_no_midi_port(*port));
    EXPECT_NE(port->description().find("no raw MIDI port found"), std::string::npos) << port->description();
    // The port reached without a device still takes a reset without throwing; the failure is kept
    // for the exchange below, which must report it with the advice.
    mpu_reset(*port);  // the menu starts
    PipeKeyboard keyboard;
    Screen screen;
    Console console(screen, keyboard);
    Machine machine{console, *port};
    Tone tone{};
    try {
        cz_request_tone(machine, 0, 0, tone);
        ADD_FAILURE() << "a tone came from nowhere";
    } catch (const TransferCut& cut) {
        EXPECT_EQ(cut.cause, TransferCut::Cause::port_failure);
        EXPECT_NE(transfer_cut_text(cut).find(no_midi_port_advice()), std::string::npos) << transfer_cut_text(cut);
    }
    // The tone was all zeros before the request and must be so after it, with no bytes invented.
    EXPECT_EQ(tone, Tone{});
    const std::string advice = no_midi_port_advice();
    EXPECT_LE(advice.size(), 80u);
    for (const char* fix : {"--list-midi", "--midi=sim", "connect"}) EXPECT_NE(advice.find(fix), std::string::npos) << fix;
}

}  // namespace
}  // namespace czlib
