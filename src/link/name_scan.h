#pragma once
// The name scan: the names of the tones in the model's memories (the CZ-1's
// 64), downloaded one tone after another.

#include <array>
#include <cstdint>
#include <functional>

#include "core/machine.h"
#include "core/tone.h"

namespace czlib {

// The name to keep for `tone`, downloaded from location pp `location`.
using ToneNamer = std::function<std::array<std::uint8_t, name_length>(std::uint8_t location, const Tone& tone)>;

// Downloads the tones of the model's memories, in the panel's order, and
// puts their names into `names`, entry after entry (the memory's place among
// the model's memories); `arrived` (when given) counts the entries whose
// names are in, also when the scan is cut short. Each name is the tone's
// own, or what `name_of` gives when given (a model without names). Cut short,
// it has kept the names that arrived whole and throws TransferCut.
void scan_cz_names(InstrumentLink& machine, std::int16_t channel, NameTable& names, int* arrived = nullptr,
                   const ToneNamer& name_of = {});

}  // namespace czlib
