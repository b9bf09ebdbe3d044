/*
 * Settles which CZ model the collection belongs to and words the questions around that choice.
 * collection_instrument compares the model given with the stored one and, when a change would
 * clear names, asks through the caller's callback before it takes the lock. Under the lock it
 * reads the files again, so that an old answer is not applied to a changed collection, and then
 * clears the names and writes the model, in that order. The other functions supply texts and
 * console prompts.
 */
#include "commands/instrument_choice.h"

#include <cctype>

#include "core/console.h"
#include "core/errors.h"
#include "core/screen_buffer.h"
#include "core/tone.h"
#include "core/wrap_text.h"
#include "store/model_file.h"
#include "store/names_file.h"
#include "ui/console_routines.h"

namespace czlib {

namespace {

std::string name_of(cz::Model model) { return std::string(cz::model_info(model).name); }

NameTable stored_names() {
    NameTable names;
    names.fill(' ');
    load_names(names);
    return names;
}

// A name table holds a name when any entry is more than spaces (or the zero
// bytes of a table never filled).
bool holds_names(const NameTable& names) { return !is_blank_name(names); }

// Whether choosing `to` clears the name table, the model kept being `stored`.
bool clears_names(cz::Model to, std::optional<cz::Model> stored) {
    // Without a stored model the names count as the CZ-1's. The comparison comes first, so the
    // names file is not read when the model stays the same.
    return to != stored.value_or(cz::Model::cz1) && holds_names(stored_names());
}

}  // namespace

std::string NamesQuestion::statement() const {
    return std::string(names_file) + " holds names from the " + name_of(from) + "; choosing the " + name_of(to) +
           " for this collection clears all 64 of them.";
}

std::string NamesQuestion::prompt() const { return "Clear them and choose the " + name_of(to) + "?"; }

std::string NamesQuestion::unasked_refusal() const {
    return std::string(names_file) + " holds names from the " + name_of(from) + ", which choosing the " + name_of(to) +
           " clears; nothing was changed: answer on a terminal, or give --clear-names with --instrument=" +
           std::string(cz::model_info(to).script_name) + " to clear them unasked";
}

std::string NamesQuestion::declined() const {
    return "the collection keeps the " + name_of(from) + " and its names in " + names_file + "; nothing was changed";
}

// Searches on from the end of each match in the source text, so a name just put in is not searched
// again. For the CZ-101, "CZ-1 or CZ-1000" becomes "CZ-101 or CZ-1000": a space follows the first
// match, but a digit follows the second, which is copied as it stands.
std::string for_the_model(std::string_view text, const cz::ModelInfo& model) {
    constexpr std::string_view cz1 = "CZ-1";
    std::string said;
    for (std::size_t at = 0;;) {
        const std::size_t found = text.find(cz1, at);
        if (found == std::string_view::npos) return said.append(text.substr(at));
        const std::size_t after = found + cz1.size();
        // "CZ-101" and "CZ-1000" are models of their own.
        const bool whole = after == text.size() || !std::isdigit(static_cast<unsigned char>(text[after]));
        said.append(text.substr(at, found - at)).append(whole ? model.name : cz1);
        at = after;
    }
}

std::string risky_form_warning(cz::Model model, const std::string& port_name) {
    const std::string name(cz::model_info(model).name);
    return "MIDI port " + port_name + " carries USB MIDI, which carries only the combined exchange; one owner reports "
           "that it crashes a " + name + ", sometimes clearing its memories or returning garbage. czlib reads each tone "
           "twice and compares.";
}

bool ask_risky_form_on_console(Console& console, const std::string& warning) {
    show_message(console, warning + " Go on (Y/N)? ");
    return read_yes(console);
}

bool ask_on_console(Console& console, const NamesQuestion& question) {
    console.clear_screen();
    // The statement is wrapped to the screen's width, so that rows break between words.
    for (const std::string& row : wrap_text(question.statement(), ScreenBuffer::columns)) console.print(row + "\n");
    console.print(question.prompt() + " (Y/N) ");
    return read_yes(console);
}

std::optional<cz::Model> collection_instrument(std::optional<cz::Model> given, const AskToClearNames& ask,
                                               const TakeCollectionLock& lock) {
    const std::optional<cz::Model> stored = read_model();
    // With nothing to change, the run goes on without taking the lock or asking.
    if (!given || given == stored) return stored;
    const NamesQuestion question{stored.value_or(cz::Model::cz1), *given};
    // Remembered for the check under the lock: it tells whether a yes was given at all.
    const bool asked = clears_names(*given, stored);
    if (asked && !ask(question)) throw Error(question.declined());

    // The answer was given without the lock: what it answered is checked again under it.
    CollectionWriter writer = lock(model_file);
    const std::optional<cz::Model> now = read_model();
    // Another czlib may have stored the same model during the question; then nothing is left to
    // write, and the names are not touched.
    if (now == given) return given;
    const bool clears = clears_names(*given, now);
    // A yes covers only the names of the model it was asked about. If names appeared after no
    // question was needed, or the stored model went from the CZ-101 to the CZ-1 while the question
    // stood, clearing would destroy names nobody agreed to lose.
    if (clears && (!asked || now.value_or(cz::Model::cz1) != question.from))
        throw Error(std::string(names_file) + " or " + model_file +
                    " was changed by another czlib meanwhile; nothing was changed: run czlib again");
    if (!clears) {
        write_model(writer, *given);
        return given;
    }
    NameTable blank;
    blank.fill(' ');
    // The names go first: if the model write then fails, the old model is left with a blank table,
    // not the new model with names of the old one's memories.
    save_names(writer, blank);
    try {
        write_model(writer, *given);
    } catch (const Error& failure) {
        // The names are already gone here, so the error has to say so as well as why the model was
        // not written.
        throw Error(std::string(names_file) + " was cleared for the " + std::string(cz::model_info(*given).name) + ", but " + failure.what() +
                    "; the collection's model is still the " + std::string(cz::model_info(question.from).name));
    }
    return given;
}

}  // namespace czlib
