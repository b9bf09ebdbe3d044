/*
 * Turns a simulated port's name, such as "sim:5,paced", or a list of "--" arguments into settings,
 * and builds from them an instrument and the interface it is plugged into. Both parsers pass one
 * setting at a time to read_setting, which looks its word up in the tables below and writes the
 * value through the member pointer found there. A check of the settings against the chosen model
 * comes last, once all of them have been read. Anything that does not fit ends in a PortError.
 */
#include "sim/sim_port.h"

#include <charconv>
#include <optional>
#include <string>

#include "core/errors.h"
#include "sim/sim_mpu.h"

namespace czlib {

namespace {

// The whole text must be the number: "", "5x", " 5", "+5" and a value too big for an int give
// nothing. "-3" does pass, so callers check the range themselves.
std::optional<int> whole_number(std::string_view text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The settings by kind, so that a new one is a line in a table.
struct Switch {
    std::string_view word;
    bool SimPortSettings::*member;
    // What the bare word stores: "disabled" clears its member where the other words set theirs.
    bool value;
};
constexpr Switch switches[] = {
    {"paced", &SimPortSettings::paced, true},
    {"usb", &SimPortSettings::usb, true},
    {"panel", &SimPortSettings::panel, true},
    {"protect", &SimPortSettings::memory_protect, true},
    {"disabled", &SimPortSettings::tone_data, false},
    {"cartridge", &SimPortSettings::cartridge, true},
    {"hang", &SimPortSettings::hang_on_combined, true},
};

// "WORD=N", N from `low` to `high`.
struct Number {
    std::string_view word;
    int SimPortSettings::*member;
    int low;
    int high;
};
constexpr Number numbers[] = {
    {"channel", &SimPortSettings::channel, 1, 16},  // first: also the number standing alone
};

// "WORD" (after every `fallback` of the instrument's bytes), "WORD=N" (after
// every N) or "WORD=Nms" (every N milliseconds): a real-time byte.
struct Beat {
    std::string_view word;
    int SimPortSettings::*every;
    std::chrono::milliseconds SimPortSettings::*period;
    int fallback;
};
constexpr Beat beats[] = {
    {"sensing", &SimPortSettings::active_sensing_every, &SimPortSettings::active_sensing_period, default_sensing_interval},
    {"clock", &SimPortSettings::clock_every, &SimPortSettings::clock_period, default_clock_interval},
};

// "WORD" (every `fallback`), "WORD=N" (every N seconds) or "WORD=Nms"
// (every N milliseconds): something the panel does.
struct Period {
    std::string_view word;
    std::chrono::milliseconds SimPortSettings::*period;
    std::chrono::milliseconds fallback;
};
constexpr Period periods[] = {
    {"offer", &SimPortSettings::offer_period, std::chrono::seconds(1)},
};

// The value of "WORD=VALUE", nothing when `setting` is not of that word.
std::optional<std::string_view> value_of(std::string_view setting, std::string_view word) {
    // With the bare word alone, substr starts at the very end and yields "", so there is no match
    // and no exception. "clock=" does match, with an empty value that the number parsing then
    // refuses.
    if (!setting.starts_with(word) || setting.substr(word.size(), 1) != "=") return std::nullopt;
    return setting.substr(word.size() + 1);
}

// Zero and negative numbers become nothing, so "sensing=0" is refused as a setting rather than
// read as "never".
std::optional<int> positive(std::optional<int> number) {
    if (number && *number < 1) return std::nullopt;
    return number;
}

// N of "Nms", N from 1; nothing for a value not in milliseconds.
std::optional<int> milliseconds_of(std::string_view value) {
    if (!value.ends_with("ms")) return std::nullopt;
    return positive(whole_number(value.substr(0, value.size() - 2)));
}

// "clock" takes the fallback count, "clock=24" gives every 24 and period 0, "clock=250ms" gives
// every 0 and period 250 ms. On false the settings are untouched.
bool read_beat(std::string_view setting, const Beat& beat, SimPortSettings& settings) {
    std::optional<int> every;
    std::optional<int> milliseconds;
    if (setting == beat.word) {
        every = beat.fallback;
    } else if (auto value = value_of(setting, beat.word)) {
        milliseconds = milliseconds_of(*value);
        if (!milliseconds) every = positive(whole_number(*value));
        if (!every && !milliseconds) return false;
    } else {
        return false;
    }
    // Both members are written, one of them as 0, so a later setting replaces an earlier one of
    // the other kind: "clock=24,clock=250ms" leaves only the period.
    settings.*beat.every = every.value_or(0);
    settings.*beat.period = std::chrono::milliseconds(milliseconds.value_or(0));
    return true;
}

// A plain N counts seconds here, not bytes as in read_beat: "offer=3" stores 3000 ms,
// "offer=250ms" stores 250 ms.
bool read_period(std::string_view setting, const Period& period, SimPortSettings& settings) {
    std::chrono::milliseconds every = period.fallback;
    if (setting != period.word) {
        auto value = value_of(setting, period.word);
        if (!value) return false;
        if (auto milliseconds = milliseconds_of(*value))
            every = std::chrono::milliseconds(*milliseconds);
        else if (auto seconds = positive(whole_number(*value)))
            every = std::chrono::seconds(*seconds);
        else
            return false;
    }
    settings.*period.period = every;
    return true;
}

bool read_number(std::string_view value, const Number& number, SimPortSettings& settings) {
    auto n = whole_number(value);
    if (!n || *n < number.low || *n > number.high) return false;
    settings.*number.member = *n;
    return true;
}

// False covers both an unknown word and a known word with a bad value, such as "channel=17"; the
// callers report the two alike. A setting given twice keeps its last value.
bool read_setting(std::string_view setting, SimPortSettings& settings) {
    for (const Switch& s : switches) {
        if (setting != s.word) continue;
        settings.*s.member = s.value;
        return true;
    }
    for (const Beat& beat : beats)
        if (read_beat(setting, beat, settings)) return true;
    for (const Period& period : periods)
        if (read_period(setting, period, settings)) return true;
    if (auto value = value_of(setting, "model")) {
        auto model = cz::model_named(*value);
        if (model) settings.model = *model;
        return model.has_value();
    }
    for (const Number& number : numbers)
        if (auto value = value_of(setting, number.word)) return read_number(*value, number, settings);
    // The channel may stand alone: "5".
    return read_number(setting, numbers[0], settings);
}

// The options not named here keep their defaults: the interface acknowledges, does not stay busy
// and runs on the steady clock.
SimMpu::Options interface_options(const SimPortSettings& settings) {
    return {.paced = settings.paced,
            .active_sensing_every = settings.active_sensing_every,
            .clock_every = settings.clock_every,
            .usb = settings.usb,
            .active_sensing_period = settings.active_sensing_period,
            .clock_period = settings.clock_period};
}

// Only the model names come from their table; a word added to the tables above must be added to
// this text by hand.
std::string the_settings() {
    return "a channel 1-16, paced, usb, sensing[=N[ms]], clock[=N[ms]], panel, offer[=N[ms]], protect, disabled, "
           "model=NAME (" + cz::model_script_names() + "), cartridge or hang";
}

// Why the settings ask the model for what it does not have; nothing when they do not.
std::optional<std::string> model_misfit(const SimPortSettings& settings) {
    // Needs the finished settings, because "cartridge" may come before the "model=" it depends on.
    const cz::ModelInfo& model = cz::model_info(settings.model);
    if (settings.cartridge && !model.cartridge) return "the " + std::string(model.name) + " has no cartridge slot";
    if (settings.hang_on_combined && cz::safe_exchange(settings.model).combined == cz::CombinedReport::works)
        return "the " + std::string(model.name) + " is reported to take the combined form";
    return std::nullopt;
}

// The instrument is built before the interface that is handed a pointer to it.
struct OwnedInstrument {
    SimInstrument instrument;
};

// Bases are built in the order listed, and SimMpu's constructor already calls the device's act, so
// the instrument must be the first base; as a member it would be built too late. Destruction runs
// the other way, the interface going first.
class SimCz1Port : private OwnedInstrument, public SimMpu {
public:
    SimCz1Port(std::string name, const SimPortSettings& settings)
        : OwnedInstrument{SimInstrument(settings)},
          SimMpu(&instrument.device(), interface_options(settings)),
          name_(std::move(name)) {}

    // Replaces the plain "sim", so errors the interface raises carry the full name the port was
    // opened with.
    std::string name() const override { return name_; }

private:
    std::string name_;
};

}  // namespace

// Looks at the prefix only: "sim:nonsense" passes here and fails in parse_sim_port_name.
bool is_sim_port_name(std::string_view name) { return name == "sim" || name.starts_with("sim:"); }

SimPortSettings parse_sim_port_name(std::string_view name) {
    SimPortSettings settings;
    if (name == "sim") return settings;
    if (!name.starts_with("sim:")) throw PortError("MIDI port " + std::string(name) + ": not a simulated port");
    std::string_view rest = name.substr(4);
    for (;;) {
        std::size_t comma = rest.find(',');
        // Without a comma the count is npos and the rest is taken whole. An empty setting is
        // refused, so "sim:" and "sim:5," both throw.
        std::string_view setting = rest.substr(0, comma);
        if (!read_setting(setting, settings))
            throw PortError("MIDI port " + std::string(name) + ": unknown simulated port setting \"" +
                            std::string(setting) + "\" (" + the_settings() + ")");
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
    }
    if (auto misfit = model_misfit(settings)) throw PortError("MIDI port " + std::string(name) + ": " + *misfit);
    return settings;
}

// Each argument holds one setting without commas: "--5" and "--paced", not "--5,paced".
SimPortSettings parse_sim_arguments(std::span<const std::string_view> arguments) {
    SimPortSettings settings;
    for (std::string_view argument : arguments)
        if (!argument.starts_with("--") || !read_setting(argument.substr(2), settings))
            throw PortError("unknown argument " + std::string(argument) + " (--SETTING, a setting: " +
                            the_settings() + ")");
    if (auto misfit = model_misfit(settings)) throw PortError(*misfit);
    return settings;
}

// The transmit channel is left at 0, so the instrument answers on the channel it listens on.
SimInstrument::SimInstrument(const SimPortSettings& settings)
    : cz1_(std::make_unique<SimCz1>(SimCz1::Settings{.channel = settings.channel,
                                                     .tone_data = settings.tone_data,
                                                     .memory_protect = settings.memory_protect,
                                                     .offer_before_answers = settings.panel,
                                                     .model = settings.model,
                                                     .cartridge = settings.cartridge,
                                                     .hang_on_combined = settings.hang_on_combined})) {
    // Made in the body, once the instrument it works on exists; with a period of 0 there is none.
    if (settings.offer_period.count() > 0) offers_ = std::make_unique<PanelOffers>(*cz1_, settings.offer_period);
}

// Goes through interface_options so that a line without the interface gets the same cable
// behaviour as a port.
SimWires::Settings wire_settings(const SimPortSettings& settings) { return interface_options(settings).wires(); }

// The name is parsed before the port is built, so a bad one throws with nothing constructed.
std::unique_ptr<MpuPort> open_sim_port(std::string_view name) {
    return std::make_unique<SimCz1Port>(std::string(name), parse_sim_port_name(name));
}

}  // namespace czlib
