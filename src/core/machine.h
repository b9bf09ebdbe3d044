#pragma once
// What stands in for the DOS machine: its console and its MIDI interface.
// Commands reach the outside world only through a Machine, the link layer
// only through the part of it that is an InstrumentLink.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "core/console.h"
#include "core/models.h"

namespace czlib {

class MpuPort;

// How long the link waits for the instrument before it says or does something.
struct AnswerWait {
    // This long without a byte from the instrument cuts the exchange short;
    // none: only a key ends the wait.
    std::optional<std::chrono::milliseconds> limit{};
    // This long without a byte tells the machine's silence_watch; none: never.
    std::optional<std::chrono::milliseconds> hint_after{};
};

// Which channel the instrument's answers come on, which need not be the one
// czlib addresses it on: the link notes the first answer on another channel,
// and whoever shows the transfer reports says so once.
struct AnswerChannelNote {
    std::optional<std::int16_t> other;  // the channel index of that answer
    bool said = false;

    // The channel to say, the first time it is asked for once noted.
    std::optional<std::int16_t> unsaid() {
        if (!other || said) return std::nullopt;
        said = true;
        return other;
    }
};

// Told by the link when the instrument has kept silent for
// answer_wait.hint_after, and when that silence is over (it was heard again,
// or the exchange ended), so that whoever owns the screen can say what to
// check while a key can still end the wait.
class SilenceWatch {
public:
    // The exchange the instrument keeps silent at.
    struct Exchange {
        std::int16_t channel = 0;  // czlib's channel index
        cz::Model model = cz::Model::cz1;
        bool upload = false;
        std::uint8_t location = 0;  // the byte pp
        cz::ExchangeForm form = cz::ExchangeForm::combined;
        bool usb_port = false;  // the port carries USB MIDI packets
        bool heard_before = true;  // the instrument has answered this link before: its model is not in doubt
    };
    virtual ~SilenceWatch() = default;
    virtual void silent(const Exchange& exchange) = 0;
    virtual void over() = 0;
};

// Asked by the link before an exchange in a form the model is reported to
// crash on (the combined one, all that USB MIDI carries, to a CZ-1000):
// whoever owns the screen or the terminal warns, asks and keeps the answer.
class RiskyFormGate {
public:
    virtual ~RiskyFormGate() = default;
    // Whether the exchange with `model` through `port_name` goes on; `keys` can answer.
    virtual bool go_on(cz::Model model, const std::string& port_name, KeySource& keys) = 0;
};

// How a download's go-ahead is sent (--handshake): always with the request,
// always after the instrument's answer, or as the model and the port suit.
enum class Handshake { combined, stepwise, automatic };

// What the link is given for an exchange: the port, a way to learn that a
// key was pressed (and to take that key), and how long to wait; its clock is
// the port's (MpuPort::now). It never sees the screen.
struct InstrumentLink {
    MpuPort& port;
    KeySource& keys;
    AnswerWait answer_wait{};
    AnswerChannelNote* answer_channel = nullptr;  // none: not noted
    SilenceWatch* silence_watch = nullptr;        // none: the silence is not shown
    // The model at the end of the cable (--instrument, kept in CZMODEL.DAT):
    // its codes, locations and form are asked of the table of models.
    cz::Model instrument = cz::Model::cz1;
    Handshake handshake = Handshake::automatic;
    RiskyFormGate* risky_form_gate = nullptr;  // none: such an exchange goes on unasked
    // The instrument has answered an exchange on this link; until then a
    // silence may be a wrong --instrument.
    bool heard = false;

    const cz::ModelInfo& model() const { return cz::model_info(instrument); }
};

// What a command is given: the link, and the console whose keyboard the
// link watches.
struct Machine : InstrumentLink {
    Machine(Console& console, MpuPort& port, AnswerWait answer_wait = {}, AnswerChannelNote* answer_channel = nullptr,
            SilenceWatch* silence_watch = nullptr)
        : InstrumentLink{port, console, answer_wait, answer_channel, silence_watch}, console(console) {}
    Console& console;
};

}  // namespace czlib
