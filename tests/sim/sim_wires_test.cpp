#include "sim/sim_wires.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/mpu_port.h"
#include "sim/sim_cz1.h"
#include "sim/sim_port.h"

namespace czlib {
namespace {

using Bytes = std::vector<std::uint8_t>;
using std::chrono::milliseconds;

// A download of memory 5 on channel 1 as the link sends it: request and go-ahead together.
const Bytes download = {0xF0, 0x44, 0x00, 0x00, 0x70, 0x11, 0x05, 0x70, 0x31};

// What reaches the host through --midi=`name` after `sent`, until the line
// has been quiet for a while or `until`.
Bytes through_the_port(const std::string& name, const Bytes& sent, std::optional<Clock::time_point> until = {}) {
    auto port = open_sim_port(name);
    auto take_all = [&](Bytes& out) {
        while (!(port->read_status() & mpu::receive_empty)) out.push_back(port->read_data());
    };
    Bytes acknowledgements;
    port->write_command(mpu::reset_command);
    port->write_command(mpu::uart_mode_command);
    take_all(acknowledgements);
    port->write_message(sent);
    Bytes arrived;
    for (;;) {
        std::size_t before = arrived.size();
        auto quiet = Clock::now() + milliseconds(30);
        port->wait(WaitFor::received, nullptr, until ? std::min(*until, quiet) : quiet);
        take_all(arrived);
        if (until ? Clock::now() >= *until : arrived.size() == before) return arrived;
    }
}

// What reaches the host through czlib_sim_cz1 started with `arguments`,
// after `sent`, until nothing more is on its way or `until`.
Bytes through_the_pty_line(const std::vector<std::string_view>& arguments, const Bytes& sent,
                           std::optional<Clock::time_point> until = {}) {
    SimPortSettings settings = parse_sim_arguments(arguments);
    SimInstrument instrument(settings);
    SimLine line(instrument.device(), wire_settings(settings));
    line.deliver(Clock::now());
    line.from_host(sent, Clock::now());
    Bytes arrived;
    for (;;) {
        auto now = Clock::now();
        line.deliver(now);
        auto& on_the_way = line.towards_host();
        while (!on_the_way.empty() && on_the_way.front().at <= now) {
            arrived.push_back(on_the_way.front().byte);
            on_the_way.pop_front();
        }
        auto next = line.next_event();
        if (!next || (until && now >= *until)) return arrived;
        std::this_thread::sleep_until(until ? std::min(*next, *until) : *next);
    }
}

// The same settings give the same bytes through the built-in interface and
// through the pty tool's line: one model of the cables serves both.
TEST(SimLines, TheBuiltInInterfaceAndThePtyToolPassTheSameBytes) {
    struct Case {
        const char* port_name;
        std::vector<std::string_view> arguments;
        bool answers;
    };
    const Case cases[] = {
        {"sim", {}, true},
        {"sim:usb", {"--usb"}, true},
        {"sim:paced", {"--paced"}, true},
        {"sim:usb,paced,sensing=3", {"--usb", "--paced", "--sensing=3"}, true},
        {"sim:clock=7,panel", {"--clock=7", "--panel"}, true},
        {"sim:usb,clock,sensing", {"--usb", "--clock", "--sensing"}, true},
        {"sim:4", {"--channel=4"}, false},
        {"sim:disabled,usb", {"--disabled", "--usb"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port_name);
        Bytes built_in = through_the_port(c.port_name, download);
        EXPECT_EQ(built_in, through_the_pty_line(c.arguments, download));
        // The tone message and its F7, with whatever the settings add.
        EXPECT_EQ(built_in.size() >= 6 + 288 + 1, c.answers) << built_in.size();
    }
}

// A timed real-time byte comes every period, while the instrument sends nothing.
TEST(SimLines, TimedRealTimeBytesComeWhileTheInstrumentIsSilent) {
    constexpr milliseconds period{5};
    auto count_beats = [&](auto run) {
        auto start = Clock::now();
        Bytes arrived = run(start + milliseconds(100));
        auto elapsed = Clock::now() - start;
        EXPECT_TRUE(std::all_of(arrived.begin(), arrived.end(), [](std::uint8_t byte) { return byte == 0xF8; }));
        EXPECT_GE(arrived.size(), 10u);
        EXPECT_LE(arrived.size(), static_cast<std::size_t>(elapsed / period) + 1);
    };
    count_beats([](Clock::time_point until) { return through_the_port("sim:clock=5ms", {}, until); });
    count_beats([](Clock::time_point until) { return through_the_pty_line({"--clock=5ms"}, {}, until); });
}

// With offer, the panel's tone is offered between exchanges once a period
// has passed, alike through both lines; unanswered, it stays open.
TEST(SimLines, ThePanelOffersItsToneEveryPeriod) {
    const Bytes offer = {0xF0, 0x44, 0x00, 0x00, 0x70, 0x21, 0x60};
    EXPECT_EQ(through_the_port("sim:offer=50ms", {}, Clock::now() + milliseconds(150)), offer);
    EXPECT_EQ(through_the_pty_line({"--offer=50ms"}, {}, Clock::now() + milliseconds(150)), offer);
}

}  // namespace
}  // namespace czlib
