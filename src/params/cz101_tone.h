#pragma once
// The tones of the CZ-101 family (CZ-101, 1000, 3000, 5000) beside the
// CZ-1's: the same 128 parameter bytes, no name, and a few high nibbles
// that only the CZ-1 plays.
//
// A CZ-101 family tone becomes a CZ-1 tone byte for byte: the zero high
// nibbles of the line-level bytes (16, 73) and of the six end-step bytes
// already mean level 15 and velocity 0, as those instruments play them. The
// other way, the name is dropped, those high nibbles are cleared (a velocity
// nibble makes the end step unreachable there: the envelope breaks) and the
// DCW key-follow companions (19, 76) are taken from that family's table.

#include <cstdint>
#include <span>

#include "core/cz_models.h"
#include "core/tone.h"

namespace czlib::cz {

// The CZ-1 tone of a CZ-101 family tone, named `name`.
Tone tone_from_cz101(std::span<const std::uint8_t, cz101_tone_size> bytes, std::span<const std::uint8_t, name_length> name);

// The CZ-101 family tone of a CZ-1 tone. A key follow above 9, which only
// system exclusive can store, keeps the companion it has.
Cz101Tone cz101_from_tone(const Tone& tone);

}  // namespace czlib::cz
