/*
 * Settles where tones can be heard and what to say about it. prepare_hearing first fixes the place
 * on the instrument, which may mean a question on the console, then tries the sound output, and
 * last words the status row from what came of both. A missing port or a failed output narrows the
 * hearing instead of ending the verb, so callers must look at heard() and status afterwards.
 */
#include "commands/verbs/hearing.h"

#include "commands/verbs/verb_call.h"
#include "core/errors.h"

namespace czlib::verbs {

namespace {

constexpr char here_text[] = "this computer's sound output";

}  // namespace

synth::Rules rules_of(cz::Model model) { return model == cz::Model::cz1 ? synth::Rules::cz1 : synth::Rules::cz101; }

AuditionWhere audition_where(std::string_view word) {
    if (word == "here") return AuditionWhere::here;
    if (word == "instrument") return AuditionWhere::instrument;
    if (word == "both") return AuditionWhere::both;
    throw UsageError("--audition takes here, instrument or both, not '" + std::string(word) + "'");
}

Hearing prepare_hearing(std::optional<AuditionWhere> asked, const std::string& audio, AuditionPlace place, Machine& machine,
                        VerbSurroundings& surroundings, const std::string& no_port) {
    const cz::ModelInfo& model = cz::model_info(surroundings.instrument);
    const bool port = surroundings.has_midi_port();
    // Without --audition the choice falls on one side only; `both` has to be asked for.
    const AuditionWhere where = asked.value_or(port && place.heard() ? AuditionWhere::instrument : AuditionWhere::here);
    Hearing hearing;
    // Emptied even when a port is there, so that hear() sends nothing to the instrument.
    if (where == AuditionWhere::here) place = {std::nullopt, "not on the instrument"};
    else if (!port) place = {std::nullopt, no_port};
    else place = ask_before_overwriting(machine.console, model, place);
    std::string sound_failure;
    if (where != AuditionWhere::instrument) {
        try {
            hearing.here = std::make_unique<SoundPlayer>(surroundings.open_sound(audio, synth::chip_rate),
                                                         rules_of(surroundings.instrument));
        } catch (const SoundError& failure) {
            // Kept rather than thrown: `here` stays null, and the branches below put the message
            // on the status row.
            sound_failure = failure.what();
        }
    }
    hearing.place = place;
    const std::string name(model.name);
    if (hearing.here) {
        hearing.heard_in = place.heard() ? audition_place_text(model, place) + " and on " + here_text : here_text;
        // Past this point the tones play here although the instrument was wanted too or instead,
        // so the status gives the reason it is silent.
        if (place.heard() || asked == AuditionWhere::here) return hearing;
        if (!port) hearing.status = std::string("No MIDI port: the tones play on ") + here_text;
        else if (!model.edit_buffer && !place.memory)
            hearing.status = "The " + name + " has no edit buffer: the tones play on this computer";
        else hearing.status = place.unheard + "; the tones play on " + here_text;
    } else if (place.heard()) {
        hearing.heard_in = audition_place_text(model, place);
        if (!sound_failure.empty()) hearing.status = sound_failure + "; the tones play on the " + name + " alone";
    } else if (sound_failure.empty()) {
        // No output failed because none was tried: the instrument alone was chosen, and its own
        // reason is enough.
        hearing.status = place.unheard;
    } else {
        // The missing port is left out when `here` was asked for, since it then had no part in the
        // silence.
        hearing.status = (port || asked == AuditionWhere::here ? "" : "No MIDI port, and ") + sound_failure + ": nothing is heard";
    }
    return hearing;
}

}  // namespace czlib::verbs
