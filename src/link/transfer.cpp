#include "link/transfer.h"

namespace czlib {

void cz_request_tone(Machine&, std::int16_t, std::int16_t, Tone& tone) { tone.fill(0); }

void cz_send_tone(Machine&, std::int16_t, std::int16_t, const Tone&, NameTable&) {}

}  // namespace czlib
