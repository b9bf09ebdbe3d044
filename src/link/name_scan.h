#pragma once
// The name scan: the names of the tones in all 64 memories, downloaded one
// tone after another.

#include <cstdint>

#include "core/machine.h"
#include "core/tone.h"

namespace czlib {

// Downloads all 64 tones and puts their names into `names`, memory after
// memory; `arrived` (when given) counts the memories whose names are in, also
// when the scan is cut short. Cut short, it has kept the names that arrived
// whole and throws TransferCut.
void scan_cz_names(InstrumentLink& machine, std::int16_t channel, NameTable& names, int* arrived = nullptr);

}  // namespace czlib
