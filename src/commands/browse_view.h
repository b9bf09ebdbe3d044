#pragma once
// The full-screen list of the patch bank that lets a person hear each tone
// as they move through it: the tone the cursor comes to rest on goes to the
// instrument's edit buffer, Enter offers to store it into a memory. In 80 x 24
// or 80 x 25 it uses rows 1-24; a taller window shows more records.

#include <cstdint>
#include <functional>

#include "commands/browse_model.h"
#include "core/machine.h"
#include "core/tone.h"

namespace czlib {

// Plays a tone for the listener without keeping it (the edit buffer). Throws
// TransferCut when it did not get through. None: nothing is heard.
using Audition = std::function<void(const Tone&)>;
// The sound of this computer, for a view whose tones play there.
struct HereSound {
    std::function<void()> hush;  // cuts it off at once; called before each key is taken
    bool alone = false;          // the tones play here alone: no record is ever in the edit buffer
};

// Runs the view over every record of CZPATCH.DAT, the cursor first on
// record index `first` (from 0), until q. Memories are stored with
// cz_send_tone on channel index `channel`; `names` is the name table, whose
// changed entry goes into CZPATCH.NAM after each store, under the lock.
// Throws Error when the file holds no record. `first_status`, when given, is
// on the status line until something else is said there; `heard_in` says
// where `audition` plays a tone (none: the edit buffer of the machine's model).
// A store keeps the tone the memory held (commands/keep_replaced.h) unless
// `keep_replaced` is false, and then asks first.
void browse_patch_bank(Machine& machine, std::int16_t channel, NameTable& names, std::uint64_t first,
                       const Audition& audition, BrowseTiming timing = {}, std::string_view first_status = {},
                       std::string_view heard_in = {}, bool keep_replaced = true, const HereSound& here = {});

}  // namespace czlib
