#pragma once
// Menu choice 8 and the /load of start-up: the name table and CZPATCH.NAM
// rebuilt from the instrument's memories (the CZ-1's 64).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "commands/downloaded_name.h"
#include "core/machine.h"
#include "core/tone.h"

namespace czlib {

// Scans the names of the model's memories into `names` and saves them to the
// names file. A model without names sends none: each tone is named as
// downloaded_name says, and `origins` (when given) gets, entry by entry,
// where each name came from. Cut short, it stores only the names that
// arrived whole (into the file as it is, the other entries kept; nothing at
// all when none arrived) and throws TransferCut saying which memories were
// refreshed.
void scan_and_save_names(Machine& machine, std::int16_t channel, NameTable& names, std::vector<DownloadedName>* origins = nullptr);

// Menu choice 8: says that it loads, then scans and saves the names; on a
// model without names it then shows the names with where each came from.
// Returns what it stored.
std::string update_names_command(Machine& machine, std::int16_t channel, NameTable& names);

// Runs `save`, which names in the names file what a send put into the
// instrument. When it fails the send has still happened: the Error says
// both, `sent` (what reached the instrument, a clause) first, then that the
// names file does not name `what` ("it", "them") and why, then `kept`, the
// sentences of what else was changed (ReplacedTones::kept_sentence).
void name_after_send(const std::string& sent, const std::function<void()>& save, const std::string& what = "it",
                     const std::string& kept = "");

}  // namespace czlib
