#pragma once
// The model of the CZ family a run talks to: the one the command line names
// (--instrument), kept for the collection in CZMODEL.DAT, or else the one kept
// there. The menu and the verbs choose it here alike, each asking its own way.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/machine.h"
#include "core/models.h"
#include "store/collection.h"

namespace czlib {

// A change of the collection's model that clears the name table, whose names
// are those of the old model's memories.
struct NamesQuestion {
    cz::Model from;
    cz::Model to;

    // "CZPATCH.NAM holds names from the CZ-1; choosing the CZ-101 ... clears all 64 of them."
    std::string statement() const;
    // "Clear them and choose the CZ-101?"
    std::string prompt() const;
    // Why nothing was done where nobody can be asked, and how to confirm.
    std::string unasked_refusal() const;
    // What a no leaves.
    std::string declined() const;
};

// Asks `question`; true for yes.
using AskToClearNames = std::function<bool(const NamesQuestion& question)>;
// Takes the collection's lock for a change to `file`, waiting as the caller waits.
using TakeCollectionLock = std::function<CollectionWriter(const std::string& file)>;

class Console;

// `text`, written for the CZ-1, said of `model`: its name wherever "CZ-1"
// stands, so that every CZ-1 text stays as it is ("1. Get a Patch from the
// CZ-1." becomes "1. Get a Patch from the CZ-101.").
std::string for_the_model(std::string_view text, const cz::ModelInfo& model);

// The warning before the first exchange of a run in a form `model` is
// reported to crash on (a CZ-1000 through USB MIDI port `port_name`).
std::string risky_form_warning(cz::Model model, const std::string& port_name);

// That warning, and the question after it, once a run: `ask` is given the
// warning and the keys and answers; the answer is kept for the run.
class RiskyFormQuestion : public RiskyFormGate {
public:
    using Ask = std::function<bool(const std::string& warning, KeySource& keys)>;
    explicit RiskyFormQuestion(Ask ask) : ask_(std::move(ask)) {}
    bool go_on(cz::Model model, const std::string& port_name, KeySource& keys) override {
        if (!answer_) answer_ = ask_(risky_form_warning(model, port_name), keys);
        return *answer_;
    }

private:
    Ask ask_;
    std::optional<bool> answer_;
};

// The warning in the menu's prompt area, and Y or N.
bool ask_risky_form_on_console(Console& console, const std::string& warning);

// The question on the menu's screen, before the menu starts: Y or N.
bool ask_on_console(Console& console, const NamesQuestion& question);

// The model of the collection in the current directory: `given`, or the one
// CZMODEL.DAT names when none is given; none when neither names one (the run
// talks to a CZ-1, as without the file). A given model other than the one
// the file names (a missing file names none, so a first CZ-1 given is written
// too) is written into CZMODEL.DAT under the lock. When that changes the
// model (from the file's, or the CZ-1 without one) of a collection whose name
// table holds a name, `ask` is asked first, without the lock; after a yes the
// name table is cleared (all 64 entries blank) before the model is written,
// after a no Error says that nothing was changed: the run ends. Throws
// FileError for a file that cannot be read or written, or a CZMODEL.DAT that
// names no model.
std::optional<cz::Model> collection_instrument(std::optional<cz::Model> given, const AskToClearNames& ask,
                                               const TakeCollectionLock& lock);

}  // namespace czlib
