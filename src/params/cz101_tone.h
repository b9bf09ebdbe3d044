#pragma once
// The tones of the CZ-101 family (CZ-101, 1000, 3000, 5000) beside the
// CZ-1's: the same 128 parameter bytes, no name, and a few high nibbles
// that only the CZ-1 plays.
//
// A CZ-101 family tone becomes a CZ-1 tone byte for byte: the zero high
// nibbles of the line-level bytes (16, 73) and of the six end-step bytes
// already mean level 15 and velocity 0, as those instruments play them. The
// other way, the name is dropped and the other 128 bytes are kept, since a
// file of that family's form cannot tell a CZ-1 tone from one that came that
// way; where the target is known to be of that family, the CZ-1-only high
// nibbles are cleared (a velocity nibble makes the end step unreachable
// there: the envelope breaks). The DCW key-follow companions (19, 76) are
// never rewritten: the engine plays them, and real files carry both rows.

#include <cstdint>
#include <span>
#include <vector>

#include "core/cz_models.h"
#include "core/tone.h"
#include "params/items.h"

namespace czlib::cz {

// The CZ-1 tone of a CZ-101 family tone, named `name`.
Tone tone_from_cz101(std::span<const std::uint8_t, cz101_tone_size> bytes, std::span<const std::uint8_t, name_length> name);

// The 128 bytes of a CZ-1 tone as they are, without its name.
Cz101Tone cz101_from_tone(const Tone& tone);

// Whether `field` is a setting of the CZ-1 alone (line level, velocity), which
// a CZ-101 family instrument does not have: the high nibbles of
// byte_map::cz1_only_nibbles.
bool cz1_only_field(Field field);

// The bytes, in the order of byte_map::cz1_only_nibbles, whose high nibble
// holds a CZ-1 line level or velocity that a CZ-101 family instrument does
// not play as meant.
std::vector<std::size_t> cz1_only_nibbles_set(std::span<const std::uint8_t> tone);

// cz101_from_tone with exactly the bytes of cz1_only_nibbles_set cleared to
// their low nibble; every other byte, the companions too, as it is.
Cz101Tone cz101_converted(const Tone& tone);

}  // namespace czlib::cz
