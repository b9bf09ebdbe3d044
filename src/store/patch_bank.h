#pragma once
// The patch bank file CZPATCH.DAT: headerless 144-byte tone records, shown
// in banks of 64, with its backup CZPBAK.DAT made before every change.

#include <cstdint>

#include "link/tone.h"

namespace czlib {

class Console;

inline constexpr char patch_file[] = "CZPATCH.DAT";
inline constexpr char patch_backup_file[] = "CZPBAK.DAT";

// Menu choice 4: choose a record and delete it. Failures raise FileError.
void delete_patch(Console& console);

}  // namespace czlib
