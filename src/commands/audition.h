#pragma once
// Letting the instrument play a tone without keeping it, from a view that
// keeps its keys: an upload to the edit buffer (location 0x60, the sound
// being played), which changes no memory and no name. A model without an
// edit buffer (the CZ-230S, whose 0x60 is user memory 96) plays a tone only
// from a memory: there a tone is heard only in the memory the user gives up
// for it (--audition-memory), and otherwise not at all.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/machine.h"
#include "core/tone.h"

namespace czlib {

// Where the tones are heard on a model.
struct AuditionPlace {
    // The user memory (location pp) given up for the audition, on a model
    // without an edit buffer; none: the edit buffer.
    std::optional<std::uint8_t> memory;
    // Nothing is heard: why, in one row (empty while tones are heard).
    std::string unheard;

    bool heard() const { return unheard.empty(); }
};

// The place on `model` for --audition-memory `memory` (as typed; none: not
// given): the edit buffer where the model has one, else that user memory,
// else nowhere. Throws Error for a `memory` the model does not have as a
// writable memory, or given for a model with an edit buffer.
AuditionPlace audition_place(const cz::ModelInfo& model, const std::optional<std::string>& memory);

// Where a tone auditioned at `place` is heard, as a report says it: "the
// CZ-1's edit buffer", "memory 97 of the CZ-230S".
std::string audition_place_text(const cz::ModelInfo& model, const AuditionPlace& place);

// The question asked once before the audition overwrites `place`'s memory
// ("Audition in memory 97 of the CZ-230S, overwriting the tone there? (Y/N) ").
std::string audition_memory_question(const cz::ModelInfo& model, const AuditionPlace& place);

// `place` after the answer to that question: a no keeps the memory, and
// nothing is heard.
AuditionPlace answered(const cz::ModelInfo& model, AuditionPlace place, bool yes);

// Asks on `console`, its screen cleared, before the audition overwrites
// `place`'s memory; `place` as answered. A place without a memory is
// returned as it is, nothing asked.
AuditionPlace ask_before_overwriting(Console& console, const cz::ModelInfo& model, AuditionPlace place);

// Uploads `tone` to `place` on the instrument on channel index `channel`
// with the keyboard held back: a key pressed meanwhile waits for the view
// instead of cutting the exchange short. An instrument silent for the
// machine's answer limit, at most two seconds, cuts it short instead:
// TransferCut, whose first line asks whether memory protect is on. Into a
// memory, its entry of `names` and of CZPATCH.NAM then name the tone. A
// place where nothing is heard throws Error with its reason, and nothing is sent.
void audition_tone(Machine& machine, std::int16_t channel, const Tone& tone, const AuditionPlace& place, NameTable& names);

// The same into the edit buffer, on a model that has one.
void audition_tone(Machine& machine, std::int16_t channel, const Tone& tone);

// Uploads `tone` into the edit buffer of the instrument on channel index
// `channel`, the keyboard as it is. A model without one throws Error ("the
// CZ-230S has no edit buffer to audition in"), and nothing is sent.
void send_to_edit_buffer(InstrumentLink& machine, std::int16_t channel, const Tone& tone);

}  // namespace czlib
