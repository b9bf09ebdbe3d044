#pragma once
// Tones the instrument sends on its own: with its tone data setting enabled,
// the CZ-1 (the table of models says which model does) offers the tone chosen on its panel as F0 44 00 00 7n 21 60; a
// receiver answers F0 44 00 00 7n 30, takes the 288 nibble bytes, and the
// two F7 close it (in which order is the instrument's affair).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/key_source.h"
#include "core/machine.h"
#include "core/tone.h"
#include "core/wire.h"

namespace czlib {

// What became of one offer.
struct Offer {
    // Why an offer brought no tone.
    enum class Loss {
        none,              // a tone came, or the wait was stopped
        stopped_part_way,  // the instrument fell silent in the middle
        broken_off,        // another status byte or message cut the tone
        given_up,          // the instrument sent F7 before it was answered
        not_a_tone,        // the message was whole but no tone: tone_fault says why
        not_offered,       // the link's model offers no tone from its panel: nothing was waited for
    };
    std::optional<Tone> tone;  // none: lost, or the wait was stopped
    Loss loss = Loss::none;
    cz::ToneMessageFault tone_fault{};  // the decoder's finding, for not_a_tone
    std::int16_t channel = 0;           // the channel index the offer came on
};

// Waits, as long as it takes, for the instrument to offer a tone on any
// channel, answers the offer on channel index `channel` and takes the tone,
// sending its F7 as soon as the last nibble is in and then taking the
// instrument's; every other byte is passed over. A key read while nothing is on its way goes to `on_key`,
// which returns false to stop the wait (the Offer then holds neither tone
// nor loss); a link's model that offers no tone from its panel gives
// Loss::not_offered at once. Throws Interrupted from the key read on a
// termination signal and PortError when the port fails.
Offer take_offered_tone(InstrumentLink& machine, std::int16_t channel, const std::function<bool(Key)>& on_key);

}  // namespace czlib
