#pragma once
// Errors: sim/ throws PortError for a setting it cannot read or a timer it cannot arm; its devices never fail, they keep silent.
//
// The simulated interface of --midi=sim, with the simulated instrument behind
// it, and the one reading of the settings it shares with czlib_sim_cz1.

#include <chrono>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/models.h"
#include "core/mpu_port.h"
#include "sim/panel_offers.h"
#include "sim/sim_cz1.h"
#include "sim/sim_wires.h"

namespace czlib {

// Whether `name` asks for the simulated interface ("sim" or "sim:...").
bool is_sim_port_name(std::string_view name);

// What the simulated line is set to: "sim:SETTING,SETTING,..." for --midi,
// "--SETTING --SETTING ..." for czlib_sim_cz1. The settings, in any order:
// N or channel=N (1-16) the instrument's channel; "paced" the MIDI wire rate
// in both directions; "usb" the bytes passed on in USB MIDI packets;
// "sensing", "sensing=N" or "sensing=Nms" an active sensing byte after every
// 16 (or N) of the instrument's bytes, or every N milliseconds whether it
// sends or not; "clock", "clock=N" or "clock=Nms" a timing clock byte after
// every 100 (or N) of them, or every N milliseconds; "panel" an unrequested
// panel tone message before each answer; "offer", "offer=N" or "offer=Nms"
// the tone of the panel offered every second (N seconds, N milliseconds)
// between exchanges, given up after 2 seconds without an answer; "protect"
// memory protect on; "disabled" tone data disabled (DIS); "model=NAME" the
// model it plays (cz1, cz101, cz1000, cz3000, cz5000, cz230s; the CZ-1 by
// default); "cartridge" a cartridge in (a model with a slot); "hang" hangs
// on the combined form (a model that owners report does).
struct SimPortSettings {
    int channel = 1;
    bool paced = false;
    bool usb = false;
    int active_sensing_every = 0;
    int clock_every = 0;
    bool panel = false;
    bool memory_protect = false;
    bool tone_data = true;
    std::chrono::milliseconds active_sensing_period{0};
    std::chrono::milliseconds clock_period{0};
    std::chrono::milliseconds offer_period{0};
    cz::Model model = cz::Model::cz1;
    bool cartridge = false;
    bool hang_on_combined = false;

    bool operator==(const SimPortSettings&) const = default;
};

inline constexpr int default_sensing_interval = 16;
inline constexpr int default_clock_interval = 100;

// Throws PortError naming the port and the setting that cannot be understood.
SimPortSettings parse_sim_port_name(std::string_view name);
// czlib_sim_cz1's arguments for the line, each "--SETTING". Throws PortError
// naming the argument that cannot be understood.
SimPortSettings parse_sim_arguments(std::span<const std::string_view> arguments);

// The simulated CZ-1 as `settings` set up its panel, with someone at the
// panel when they ask for offers.
class SimInstrument {
public:
    explicit SimInstrument(const SimPortSettings& settings);
    SimCz1& cz1() { return *cz1_; }
    // What stands at the end of the cables.
    MidiDevice& device() { return offers_ ? static_cast<MidiDevice&>(*offers_) : *cz1_; }

private:
    std::unique_ptr<SimCz1> cz1_;
    std::unique_ptr<PanelOffers> offers_;
};

// The cables to the instrument, as `settings` set them.
SimWires::Settings wire_settings(const SimPortSettings& settings);

// Opens the simulated interface `name` describes, with a simulated CZ-1
// behind it. Throws PortError when the description cannot be understood.
std::unique_ptr<MpuPort> open_sim_port(std::string_view name);

}  // namespace czlib
