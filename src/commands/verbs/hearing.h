#pragma once
// Where browse and the editor let a tone be heard: on the instrument (its
// edit buffer, or the memory given up for it), on this computer through a
// player thread, or both, as --audition, the MIDI port and the sound output
// allow; and what is said of it once on the status row.

#include <memory>
#include <optional>
#include <string>

#include "commands/audition.h"
#include "commands/sound_player.h"
#include "commands/verbs/verbs.h"
#include "synth/engine.h"

namespace czlib::verbs {

// Whose rules the tones of the collection's model play by.
synth::Rules rules_of(cz::Model model);

struct Hearing {
    std::unique_ptr<TonePlayer> here;  // none: nothing heard on this computer
    AuditionPlace place;               // on the instrument; not heard(): nothing heard there
    std::string status;                // said once on the status row; empty: nothing to say
    std::string heard_in;              // where a tone heard plays: "Playing ... in " it

    bool heard() const { return here || place.heard(); }
    // Plays `tone` here and on the instrument (through `instrument`).
    template <typename Instrument>
    void hear(const Tone& tone, Instrument instrument) {
        if (here) {
            if (const std::string failure = here->take_failure(); !failure.empty()) throw SoundError(failure);
            here->play(tone);
        }
        if (place.heard()) instrument(tone);
    }
    void hush() {
        if (here) here->stop();
    }
};

// The hearing `asked` (none: the instrument when there is a MIDI port and the
// model plays `place`, this computer otherwise) on `machine`, whose memory
// given up is asked about on its console first; the sound output `audio` of
// `surroundings`. `no_port` is what is said when only the instrument was
// asked for and there is no MIDI port.
Hearing prepare_hearing(std::optional<AuditionWhere> asked, const std::string& audio, AuditionPlace place, Machine& machine,
                        VerbSurroundings& surroundings, const std::string& no_port);

}  // namespace czlib::verbs
