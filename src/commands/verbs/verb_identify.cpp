// czlib identify: which model of the family answers, found by requests alone
// (nothing is ever sent to a memory), each in the form that is safe for the
// model it tests for.

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "commands/verbs/verb_call.h"
#include "commands/verbs/verb_text.h"
#include "core/exit_status.h"
#include "core/cz_models.h"
#include "core/models.h"
#include "core/tone.h"
#include "core/wire.h"
#include "core/mpu_port.h"
#include "link/transfer.h"
#include "store/channel_file.h"

namespace czlib::verbs {

namespace {

// A request for `location` with `code` as a model of `guess` would get it;
// the bytes of the answer, or nothing for silence.
std::optional<std::vector<std::uint8_t>> answer_to(Machine& machine, const Channel& channel, cz::Model guess, std::uint8_t code,
                                                    std::uint8_t location, std::size_t bytes) {
    machine.instrument = guess;
    try {
        return cz_request_data(machine, channel.index(), code, location, bytes);
    } catch (const TransferCut& cut) {
        if (cut.cause != TransferCut::Cause::no_answer) throw;
        return std::nullopt;
    }
}

}  // namespace

int identify_verb(const Arguments& operands, VerbSurroundings& surroundings) {
    if (!operands.empty()) throw UsageError("identify takes no arguments");
    const Channel channel = stored_channel_or_default();
    Machine machine = surroundings.connect();
    // On a port of single bytes every probe is stepwise, which every model
    // takes; USB MIDI carries only the combined form, so the 0x10 probes go
    // as to a CZ-1000, the model reported to crash on it: asked about first,
    // and read twice.
    const cz::Model collection_model = surroundings.instrument;
    const bool usb = machine.port.carries_usb_midi();
    machine.handshake = usb ? Handshake::automatic : Handshake::stepwise;
    const cz::Model family_guess = usb ? cz::Model::cz1000 : cz::Model::cz101;

    std::vector<cz::Model> found;
    std::string evidence;
    if (answer_to(machine, channel, cz::Model::cz1, cz::send_request, 0x00, tone_size)) {
        found = {cz::Model::cz1};
        evidence = "it answered a named request (0x11), which only the CZ-1 answers";
    } else if (answer_to(machine, channel, cz::Model::cz230s, cz::send_request_101, 0x63, cz::cz101_tone_size)) {
        found = {cz::Model::cz230s};
        evidence = "it answered a request for 0x63, its user memory 99, which no other model has";
    } else if (auto first = answer_to(machine, channel, family_guess, cz::send_request_101, 0x20, cz::cz101_tone_size)) {
        // 0x30 is the CZ-101's memory 1 again (it ignores bit 4 of the location), a CZ-5000's C1.
        auto again = answer_to(machine, channel, family_guess, cz::send_request_101, 0x30, cz::cz101_tone_size);
        if (again && *again == *first) {
            found = {cz::Model::cz101, cz::Model::cz1000};
            evidence = "it answered 0x30 with its memory at 0x20, as a model that ignores bit 4 of the location does";
        } else {
            found = {cz::Model::cz3000, cz::Model::cz5000};
            evidence = "its 32 memories answer apart, 0x30 other than 0x20";
        }
    }
    std::ostream& out = surroundings.out();
    if (found.empty()) {
        surroundings.err() << wrapped("czlib identify: no model of the family answered " + on_channel_text(channel) + " through " +
                                      machine.port.name() + "; check the cables, the channel and the instrument's MIDI settings.");
        return exit_status::failed;
    }
    std::string names, options;
    for (std::size_t i = 0; i < found.size(); ++i) {
        const cz::ModelInfo& info = cz::model_info(found[i]);
        names += (i == 0 ? "a " : " or a ") + std::string(info.name);
        options += (i == 0 ? "--instrument=" : " or --instrument=") + std::string(info.script_name);
    }
    out << wrapped("The instrument " + on_channel_text(channel) + " through " + machine.port.name() + " is " + names + ": " +
                   evidence + ". Give " + options + (found.size() > 1 ? ", as its panel says" : "") + ".");
    // The collection's model disagrees: what it reads would be stored under another model's labels.
    if (std::find(found.begin(), found.end(), collection_model) == found.end())
        out << wrapped("This collection is kept for the " + std::string(cz::model_info(collection_model).name) +
                       ": tones read from this instrument would be stored under that model's labels.");
    return exit_status::done;
}

}  // namespace czlib::verbs
