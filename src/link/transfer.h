#pragma once
// The CZ-1's system exclusive handshake for one tone, in either direction.

#include <cstdint>
#include <string>

#include "core/tone.h"
#include "core/errors.h"
#include "core/machine.h"

namespace czlib {

// An exchange that did not complete: a key press cut it short, or the MIDI
// port failed. Whatever it carried is not to be stored, shown or named.
struct TransferCut : Error {
    enum class Cause { key_press, port_failure };
    TransferCut(Cause cause, const std::string& message) : Error(message), cause(cause) {}
    Cause cause;
};

// Downloads the tone in memory `location` (0-63) into `tone`. Throws
// TransferCut, after the exchange has run to its end, when it was cut short;
// the key that cut it has then been taken from the keyboard.
void cz_request_tone(Machine& machine, std::int16_t channel, std::int16_t location, Tone& tone);

// Uploads `tone` into memory `location` (0-63) and puts its name into entry
// `location` of `names`. Throws TransferCut as cz_request_tone does; the
// name table is then left as it was.
void cz_send_tone(Machine& machine, std::int16_t channel, std::int16_t location, const Tone& tone, NameTable& names);

}  // namespace czlib
