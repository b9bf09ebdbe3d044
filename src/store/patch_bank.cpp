#include "store/patch_bank.h"

namespace czlib {

void delete_patch(Console&) {}

}  // namespace czlib
