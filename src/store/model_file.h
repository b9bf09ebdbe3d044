#pragma once
// The model file CZMODEL.DAT: one line of text, the script name of the model
// of the CZ family the collection talks to ("cz101\n"). Without the file the
// collection talks to a CZ-1, as it always has.

#include <optional>

#include "core/models.h"
#include "store/collection.h"

namespace czlib {

// The model CZMODEL.DAT names, or nothing when there is no such file. A file
// that cannot be read, or that names no model, throws FileError naming the
// file and what it holds: a collection never talks to a model it was not told.
std::optional<cz::Model> read_model();

// Stores the model's script name as one line, replacing the file as one
// step; throws FileError when it cannot be written.
void write_model(const CollectionWriter& writer, cz::Model model);

}  // namespace czlib
