#include "sim/sim_port.h"

#include <charconv>
#include <string>

#include "core/errors.h"
#include "sim/sim_cz1.h"
#include "sim/sim_mpu.h"

namespace czlib {

namespace {

std::optional<int> whole_number(std::string_view text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The instrument is built before the interface that is handed a pointer to it.
struct OwnedCz1 {
    std::unique_ptr<SimCz1> cz1;
};

class SimCz1Port : private OwnedCz1, public SimMpu {
public:
    SimCz1Port(std::string name, const SimPortSettings& settings)
        : OwnedCz1{std::make_unique<SimCz1>(SimCz1::Settings{.channel = settings.channel,
                                                             .tone_data = settings.tone_data,
                                                             .memory_protect = settings.memory_protect,
                                                             .offer_before_answers = settings.panel})},
          SimMpu(cz1.get(), Options{.paced = settings.paced,
                                    .active_sensing_every = settings.active_sensing_every,
                                    .clock_every = settings.clock_every,
                                    .usb = settings.usb}),
          name_(std::move(name)) {}

    std::string name() const override { return name_; }

private:
    std::string name_;
};

}  // namespace

bool is_sim_port_name(std::string_view name) { return name == "sim" || name.starts_with("sim:"); }

SimPortSettings parse_sim_port_name(std::string_view name) {
    SimPortSettings settings;
    if (name == "sim") return settings;
    if (!name.starts_with("sim:")) throw PortError("MIDI port " + std::string(name) + ": not a simulated port");
    std::string_view rest = name.substr(4);
    auto refuse = [&](std::string_view setting) -> PortError {
        return PortError("MIDI port " + std::string(name) + ": unknown simulated port setting \"" +
                         std::string(setting) +
                         "\" (a channel 1-16, paced, usb, sensing[=N], clock[=N], panel, protect or disabled)");
    };
    // "sensing" or "sensing=N", N from 1.
    auto interval = [&](std::string_view setting, std::string_view word, int fallback) -> std::optional<int> {
        if (setting == word) return fallback;
        if (!setting.starts_with(word) || setting.substr(word.size(), 1) != "=") return std::nullopt;
        auto every = whole_number(setting.substr(word.size() + 1));
        if (!every || *every < 1) throw refuse(setting);
        return every;
    };
    for (;;) {
        std::size_t comma = rest.find(',');
        std::string_view setting = rest.substr(0, comma);
        if (setting == "paced") {
            settings.paced = true;
        } else if (setting == "usb") {
            settings.usb = true;
        } else if (setting == "panel") {
            settings.panel = true;
        } else if (setting == "protect") {
            settings.memory_protect = true;
        } else if (setting == "disabled") {
            settings.tone_data = false;
        } else if (auto sensing = interval(setting, "sensing", default_sensing_interval)) {
            settings.active_sensing_every = *sensing;
        } else if (auto clock = interval(setting, "clock", default_clock_interval)) {
            settings.clock_every = *clock;
        } else if (auto channel = whole_number(setting); channel && *channel >= 1 && *channel <= 16) {
            settings.channel = *channel;
        } else {
            throw refuse(setting);
        }
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
    }
    return settings;
}

std::unique_ptr<MpuPort> open_sim_port(std::string_view name) {
    return std::make_unique<SimCz1Port>(std::string(name), parse_sim_port_name(name));
}

}  // namespace czlib
