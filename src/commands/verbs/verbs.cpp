/*
 * Finds a verb of the command line in one constexpr table, runs it, and writes the help from the
 * same table. The option tables hold small functions that fill the options variant one option at a
 * time, before run_verb gets the call. run_verb settles the instrument's model, then calls the
 * row's function pointer, which unpacks the VerbCall into typed options and operands for the verb
 * itself. The failures it catches become a message on the error stream and an exit status.
 * streams_reached has the last word on that status, since output that was never written must not
 * count as success.
 */
#include "commands/verbs/verbs.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ostream>

#include "commands/instrument_choice.h"
#include "commands/transfer_report.h"
#include "commands/verbs/verb_arguments.h"
#include "commands/verbs/verb_call.h"
#include "commands/verbs/verb_collection.h"
#include "commands/verbs/verb_text.h"
#include "core/shown_name.h"
#include "core/wrap_text.h"
#include "core/exit_status.h"
#include "core/write_failure.h"

namespace czlib {

namespace {

using verbs::Arguments;

// One row of the table of verbs. Rows are filled by position, so a row that sets a late field has
// to write out the ones before it: get has no options and the usual failure status, yet gives {}
// and exit_status::failed to reach takes_memory. A field added anywhere but at the end shifts the
// values of the rows.
struct Verb {
    const char* word;
    const char* synopsis;
    const char* summary;
    int (*run)(const VerbCall&, VerbSurroundings&);
    std::span<const VerbOption> options = {};
    // diff sets its own, because its status 1 already means that the records differ.
    int failure_status = exit_status::failed;  // the status after a failure
    bool takes_memory = false;                  // a MEMORY, read as the model's panel numbers it
    bool auditions = false;                     // plays tones to be heard: takes --audition-memory
};

// The verb's options as `Options`, from their defaults on at the first one given.
template <class Options>
Options& given(VerbOptions& options) {
    // The first option replaces whatever the variant held; the next one finds the same alternative
    // and adds to it. So --raw followed by --keep-duplicates ends with both fields true, where a
    // fresh emplace each time would lose --raw.
    if (!std::holds_alternative<Options>(options)) options.emplace<Options>();
    return std::get<Options>(options);
}

// Fits a verb with options of its own to the one signature the table stores. The verb is a
// template argument, so each pair makes a plain function whose address is a constant. When no
// option was given the variant need not hold Options; get_if then returns null and the verb runs
// on the defaults.
template <class Options, int (*verb)(const Options&, const Arguments&, VerbSurroundings&)>
int with_options(const VerbCall& call, VerbSurroundings& surroundings) {
    const Options* options = std::get_if<Options>(&call.options);
    return verb(options ? *options : Options{}, call.operands, surroundings);
}

// The same for a verb without options: call.options is not looked at.
template <int (*verb)(const Arguments&, VerbSurroundings&)>
int with_operands(const VerbCall& call, VerbSurroundings& surroundings) {
    return verb(call.operands, surroundings);
}

// Each entry gives an option's name, whether it takes a value, and the function that stores it;
// where no value is taken the string_view is ignored. The type named in given<> must be the one
// the verb's row passes to with_options: another type would replace the options gathered so far,
// and the verb would run on defaults.
constexpr VerbOption import_options[] = {
    {"keep-duplicates", false, [](VerbOptions& o, std::string_view) { given<ImportOptions>(o).keep_duplicates = true; }},
    {"raw", false, [](VerbOptions& o, std::string_view) { given<ImportOptions>(o).raw = true; }}};
constexpr VerbOption export_options[] = {
    {"model", true, [](VerbOptions& o, std::string_view model) { given<ExportOptions>(o).model = verbs::export_model(model); }},
    {"convert", false, [](VerbOptions& o, std::string_view) { given<ExportOptions>(o).convert = true; }},
    {"verbose", false, [](VerbOptions& o, std::string_view) { given<ExportOptions>(o).verbose = true; }}};
constexpr VerbOption list_options[] = {{"check", false, [](VerbOptions& o, std::string_view) { given<ListOptions>(o).check = true; }}};
constexpr VerbOption set_options[] = {{"list", false, [](VerbOptions& o, std::string_view) { given<SetOptions>(o).list = true; }}};
// The text of --memory goes through memory_option at once, while that of --audition-memory is kept
// as typed, here and for send and browse, and its reading is left for later.
constexpr VerbOption edit_options[] = {
    {"memory", true,
     [](VerbOptions& o, std::string_view memory) { given<EditOptions>(o).memory = verbs::memory_option(memory); }},
    {"no-send", false, [](VerbOptions& o, std::string_view) { given<EditOptions>(o).no_send = true; }},
    {"no-keep", false, [](VerbOptions& o, std::string_view) { given<EditOptions>(o).no_keep = true; }},
    {"audition-memory", true,
     [](VerbOptions& o, std::string_view memory) { given<EditOptions>(o).audition_memory = std::string(memory); }},
    {"audition", true, [](VerbOptions& o, std::string_view where) { given<EditOptions>(o).audition = verbs::audition_where(where); }},
    {"audio", true, [](VerbOptions& o, std::string_view device) { given<EditOptions>(o).audio = verbs::audio_device(device); }}};
// --audition is a plain flag here, but takes a value for edit and browse.
constexpr VerbOption send_options[] = {
    {"audition", false, [](VerbOptions& o, std::string_view) { given<SendOptions>(o).audition = true; }},
    {"audition-memory", true,
     [](VerbOptions& o, std::string_view memory) { given<SendOptions>(o).audition_memory = std::string(memory); }},
    {"no-keep", false, [](VerbOptions& o, std::string_view) { given<SendOptions>(o).no_keep = true; }}};
constexpr VerbOption browse_options[] = {
    {"audition-memory", true,
     [](VerbOptions& o, std::string_view memory) { given<BrowseOptions>(o).audition_memory = std::string(memory); }},
    {"no-keep", false, [](VerbOptions& o, std::string_view) { given<BrowseOptions>(o).no_keep = true; }},
    {"audition", true, [](VerbOptions& o, std::string_view where) { given<BrowseOptions>(o).audition = verbs::audition_where(where); }},
    {"audio", true, [](VerbOptions& o, std::string_view device) { given<BrowseOptions>(o).audio = verbs::audio_device(device); }}};
constexpr VerbOption show_options[] = {
    {"memory", true, [](VerbOptions& o, std::string_view memory) { given<ShowOptions>(o).memory = verbs::memory_option(memory); }}};
constexpr VerbOption pull_options[] = {
    {"presets", false, [](VerbOptions& o, std::string_view) { given<PullOptions>(o).presets = true; }},
    {"cartridge", false, [](VerbOptions& o, std::string_view) { given<PullOptions>(o).cartridge = true; }}};
// render's options, each handed on by its name.
template <std::size_t size>
struct OptionName {
    // The size counts the closing NUL, so "note" has size 5 and text can be handed on as a C
    // string. The member has to be public, or the type could not be a template argument.
    char text[size];
    constexpr OptionName(const char (&name)[size]) { std::copy_n(name, size, text); }
};
// Makes a function of its own for each name, because an entry stores a function but no extra
// argument for it. The name thus reaches take_render_option as part of the function.
template <OptionName name>
void take_render(VerbOptions& o, std::string_view value) {
    verbs::take_render_option(given<RenderOptions>(o), name.text, value);
}
constexpr VerbOption render_options[] = {
    {"output", true, take_render<"output">, 'o'}, {"note", true, take_render<"note">},   {"chord", true, take_render<"chord">},
    {"velocity", true, take_render<"velocity">},  {"hold", true, take_render<"hold">},   {"length", true, take_render<"length">},
    {"tune", true, take_render<"tune">},          {"rate", true, take_render<"rate">},   {"phrase", true, take_render<"phrase">}};
// play keeps the settings of the sound in its sound member and fills them through the same
// take_render_option, so a note or a length is read the same way for both verbs.
template <OptionName name>
void take_play(VerbOptions& o, std::string_view value) {
    verbs::take_render_option(given<PlayOptions>(o).sound, name.text, value);
}
constexpr VerbOption play_options[] = {
    {"note", true, take_play<"note">},   {"chord", true, take_play<"chord">}, {"velocity", true, take_play<"velocity">},
    {"hold", true, take_play<"hold">},   {"length", true, take_play<"length">}, {"tune", true, take_play<"tune">},
    {"rate", true, take_play<"rate">},   {"phrase", true, take_play<"phrase">},
    {"audio", true, [](VerbOptions& o, std::string_view device) { given<PlayOptions>(o).audio = verbs::audio_device(device); }}};
constexpr VerbOption restore_options[] = {{"yes", false, [](VerbOptions& o, std::string_view) { given<RestoreOptions>(o).yes = true; }},
    {"no-keep", false, [](VerbOptions& o, std::string_view) { given<RestoreOptions>(o).no_keep = true; }}};

// The help lists the verbs in this order, and nearest_verb prefers the earlier of two equally near
// words, so moving a row has an effect. The summaries are printed as they stand, without wrapping:
// their line breaks and the indent after each are typed in by hand and have to agree with
// summary_column.
constexpr Verb verb_table[] = {
    {"import", "import [--keep-duplicates] [--raw] FILE...",
     "append the tones of .syx and MIDI files to CZPATCH.DAT; --raw\n"
     "                   takes files of whole 128-byte tones or 144-byte records",
     with_options<ImportOptions, verbs::import_verb>,
     import_options},
    {"export", "export [--model=cz1|cz101 [--convert]] FILE.syx WHAT",
     "write records as tone messages for the CZ-1 or the CZ-101\n"
     "                   family; WHAT is a record N, a range FIRST-LAST, all, bank:B\n"
     "                   or lib:L; --verbose names every record of CZ-1 nibbles",
     with_options<ExportOptions, verbs::export_verb>, export_options},
    {"list", "list [--check] [bank:B]", "list the records of CZPATCH.DAT, number and name, or with\n"
                                        "                   --check the values in them beyond what any panel sets",
     with_options<ListOptions, verbs::list_verb>, list_options},
    {"duplicates", "duplicates", "list the groups of records that play the same, the same 128\n"
                                 "                   bytes or differing only in bytes not played; deletes nothing",
     with_operands<verbs::duplicates_verb>},
    {"pull", "pull [--presets] [--cartridge] [CHANNEL]",
     "download the instrument's memories into a new bank, each at\n"
     "                   its place (a CZ-1's 64, a CZ-101's 16; the rest left empty);\n"
     "                   --presets its presets too, into the banks after it;\n"
     "                   --cartridge the cartridge's memories too (CZ-101, 1000, 5000)",
     with_options<PullOptions, verbs::pull_verb>, pull_options},
    {"send", "send [--audition] [--no-keep] N [MEMORY]",
     "send record N to MEMORY of the instrument, or without it (or\n"
     "                   with --audition) to its edit buffer to be heard; the tone\n"
     "                   MEMORY held goes into the bank first unless --no-keep",
     with_options<SendOptions, verbs::send_verb>, send_options, exit_status::failed, true, true},
    {"get", "get MEMORY", "download MEMORY of the instrument into the next record", with_operands<verbs::get_verb>, {},
     exit_status::failed, true},
    {"identify", "identify", "find out which model of the family answers, by requests\n"
                             "                   alone, and say the --instrument to give", with_operands<verbs::identify_verb>},
    {"browse", "browse [--no-keep] [--audition=WHERE] [bank:B]",
     "a full-screen list of CZPATCH.DAT; the tone the cursor rests\n"
     "                   on plays on the CZ-1, Enter stores it into a memory;\n"
     "                   --audition=here plays it on this computer's sound output\n"
     "                   (--audio, the ALSA PCM, default), instrument on the\n"
     "                   instrument, both on both; without a MIDI port: here",
     with_options<BrowseOptions, verbs::browse_verb>, browse_options, exit_status::failed, false, true},
    {"listen", "listen", "append every tone the CZ-1 sends on its own to CZPATCH.DAT,\n"
                         "                   until Ctrl-C or q; the other models send none: refused",
     with_operands<verbs::listen_verb>},
    {"backup", "backup FILE.syx", "the whole CZ-1, 64 tones and 64 operation memories, into its\n"
                                  "                   own MIDI save image (22,016 bytes); another model's memories\n"
                                  "                   (16, 32 or 4 tones) as a .syx file of its own 0x20 messages",
     with_operands<verbs::backup_verb>},
    {"restore", "restore [--yes] [--no-keep] FILE.syx", "send such an image back into the instrument, after asking;\n"
                                            "                   an image made from another model is refused; the tones\n"
                                            "                   it replaces go into the bank first unless --no-keep",
     with_options<RestoreOptions, verbs::restore_verb>, restore_options},
    {"edit", "edit [--no-send] [--audition=WHERE] N | --memory=MEMORY",
     "edit record N, or MEMORY of the instrument, full screen;\n"
     "                   each change plays on it unless --no-send; p plays it now;\n"
     "                   --audition and --audio as for browse; s keeps the tone\n"
     "                   the memory held in the bank first unless --no-keep", with_options<EditOptions, verbs::edit_verb>,
     edit_options, exit_status::failed, true, true},
    {"set", "set N ITEM=VALUE...", "change items of record N (after a backup), all or none;\n"
                                   "                   'set --list [N]' lists the items, ranges and values", with_options<SetOptions, verbs::set_verb>,
     set_options},
    {"names", "names", "the names of the CZ-1's 64 memories as CZPATCH.NAM keeps\n"
                       "                   them, with their labels A1-H8 and numbers 1-64", with_operands<verbs::names_verb>},
    {"show", "show N | --memory=MEMORY", "the analysis of record N (menu choice 3) as plain text, or\n"
                                         "                   of MEMORY of the instrument, fresh from it",
     with_options<ShowOptions, verbs::show_verb>, show_options, exit_status::failed, true},
    {"diff", "diff A B", "the items in which records A and B differ, in the values\n"
                         "                   choice 3 shows; exit status 0 same, 1 different, 2 trouble",
     with_operands<verbs::diff_verb>, {}, exit_status::trouble},
    {"render", "render [-o FILE|DIR|-] N|FIRST-LAST",
     "record N as a WAV file, as this computer models the\n"
     "                   instrument playing it, or a range into DIR, a file each;\n"
     "                   --note=N (or C4, 60), --chord=N,N,..., --phrase=N,N,...\n"
     "                   (in turn), --velocity=1-127, --hold=SECONDS (1),\n"
     "                   --length=SECONDS, --tune=HZ (A4, 440), --rate=HZ (40000,\n"
     "                   the instrument's own)",
     with_options<RenderOptions, verbs::render_verb>, render_options},
    {"play", "play [--audio=DEVICE] N|FIRST-LAST",
     "play records in turn on this computer's sound output as\n"
     "                   render makes them, with its options; --audio names the\n"
     "                   ALSA PCM (default); a key or Ctrl-C stops the sound",
     with_options<PlayOptions, verbs::play_verb>, play_options},
};

// Compares the text and not the pointers, because word is a string_view. The match is exact:
// neither "List" nor "lis" finds list. The result points into the constexpr table, so it stays
// valid for the whole run.
const Verb* find_verb(std::string_view word) {
    auto verb = std::find_if(std::begin(verb_table), std::end(verb_table), [&](const Verb& v) { return v.word == word; });
    return verb == std::end(verb_table) ? nullptr : verb;
}

}  // namespace

bool is_verb(std::string_view word) { return find_verb(word) != nullptr; }

// An unknown word gives an empty span, just as a verb without options does; is_verb tells the two
// apart.
std::span<const VerbOption> verb_options(std::string_view word) {
    const Verb* verb = find_verb(word);
    return verb ? verb->options : std::span<const VerbOption>{};
}

namespace {

// Counted from zero, so a summary begins in column 20 as a reader counts.
constexpr std::size_t summary_column = 19;

// What a MEMORY is on each model, as the table of models numbers them:
// "1-64 on the CZ-1, 1-16 on the CZ-101 and CZ-1000, ...".
std::string memory_help() {
    std::string ranges;
    const auto models = cz::models();
    // The loop has no step of its own because the inner loop moves i past the whole group, and by
    // at least one, since models[i] has its own range. Only neighbours are grouped: models with
    // the same range but others between them would appear as two groups.
    for (std::size_t i = 0; i < models.size();) {
        const std::string range = cz::memory_range(models[i], "-");
        std::vector<std::string_view> names;
        for (; i < models.size() && cz::memory_range(models[i], "-") == range; ++i) names.push_back(models[i].name);
        ranges += (ranges.empty() ? "" : ", ") + range + " on the " + std::string(names.front());
        // Two names are joined as "A and B", three as "A, B and C".
        for (std::size_t n = 1; n < names.size(); ++n) ranges += (n + 1 == names.size() ? " and " : ", ") + std::string(names[n]);
    }
    return "MEMORY as the instrument's panel numbers it: " + ranges + "; P5 or PA1 a preset, C5 or CA1 a cartridge memory, to read from";
}

// What --audition-memory does, from the table of models.
std::string audition_help() {
    std::string without;  // the models without an edit buffer and their memories
    for (const cz::ModelInfo& model : cz::models())
        if (!model.edit_buffer)
            without += (without.empty() ? "" : ", ") + std::string("the ") + std::string(model.name) + " (memories " +
                       cz::memory_range(model, "-") + ")";
    return "--audition-memory=N: a tone to be heard on a model without an edit buffer, " + without +
           ", goes to its memory N after a yes; without it nothing is heard there";
}

// `text` broken between words into lines from column 20 up to column 80.
std::string indented(const std::string& text) {
    std::string lines;
    // The indent is taken off the width first: 80 less 19 leaves 61 columns for the words.
    for (const std::string& line : wrap_text(text, verbs::line_width - summary_column))
        lines += std::string(summary_column, ' ') + line + "\n";
    return lines;
}

// A verb's lines in --help: its synopsis, and its summary from column 20.
std::string help_lines(const char* synopsis, const char* summary) {
    std::string text = std::string("  ") + synopsis;
    // A short synopsis shares its line with the summary: "  names" is 7 characters and gets 12
    // spaces. One of 19 or more, such as "  set N ITEM=VALUE..." with 21, stands alone and the
    // summary starts on the next line. At exactly 19 it breaks too, as no space would be left
    // between them.
    text += text.size() < summary_column ? std::string(summary_column - text.size(), ' ') : "\n" + std::string(summary_column, ' ');
    return text + summary + "\n";
}

// help has no row in verb_table, so is_verb("help") is false and verb_usage_text adds these lines
// itself.
constexpr const char help_synopsis[] = "help [VERB]";
constexpr const char help_summary[] = "this text, or the lines of one verb";

}  // namespace

// One pass writes the verbs and gathers the words of those with takes_memory or auditions set. The
// two long explanations then stand once at the end, under the verbs they apply to: send, get, edit
// and show for MEMORY, and send, browse and edit for --audition-memory.
std::string verb_usage_text() {
    std::string text = "\nVerbs, for the shell and for scripts (exit status 0 done, 1 failed, 2 usage):\n";
    std::string memory_verbs, audition_verbs;
    for (const Verb& verb : verb_table) {
        text += help_lines(verb.synopsis, verb.summary);
        if (verb.takes_memory) memory_verbs += (memory_verbs.empty() ? "" : ", ") + std::string(verb.word);
        if (verb.auditions) audition_verbs += (audition_verbs.empty() ? "" : ", ") + std::string(verb.word);
    }
    return text + help_lines(help_synopsis, help_summary) + "  MEMORY (" + memory_verbs + ")\n" + indented(memory_help()) +
           "  --audition-memory=N (" + audition_verbs + ")\n" + indented(audition_help());
}

// Puts the MEMORY and audition explanations right under the one verb that needs them. A word
// without a row gives nullopt, and that includes help.
std::optional<std::string> verb_help(std::string_view word) {
    const Verb* verb = find_verb(word);
    if (!verb) return std::nullopt;
    return "Usage: czlib [OPTIONS] " + std::string(verb->synopsis) + "\n" + help_lines(verb->synopsis, verb->summary) +
           (verb->takes_memory ? indented(memory_help()) : "") + (verb->auditions ? indented(audition_help()) : "");
}

// Gives the nearest word however far off it is, so the result is a suggestion and no proof of a
// typing error. "lst" is one insertion away from list and gives that. An empty word is as far from
// a verb as the verb is long, which gives get, the first with three letters.
std::string nearest_verb(std::string_view word) {
    // Levenshtein distance, one row at a time.
    auto distance = [&](std::string_view verb) {
        // row[j] is the cost of turning the letters of word read so far into the first j letters
        // of verb. Before any letter is read, that is j insertions.
        std::vector<std::size_t> row(verb.size() + 1);
        for (std::size_t j = 0; j < row.size(); ++j) row[j] = j;
        for (std::size_t i = 1; i <= word.size(); ++i) {
            std::size_t diagonal = row[0];
            row[0] = i;
            for (std::size_t j = 1; j <= verb.size(); ++j) {
                // row[j] still holds the value for the previous letter of word. It is the diagonal
                // for j + 1, so it has to be saved before the next line overwrites it.
                const std::size_t above = row[j];
                row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (word[i - 1] == verb[j - 1] ? 0 : 1)});
                diagonal = above;
            }
        }
        return row.back();
    };
    // help is missing from the table and is therefore the starting candidate. The strict
    // comparison below lets a verb replace it only by being nearer, so a tie stays with the
    // earlier word.
    std::string_view nearest = "help";
    std::size_t best = distance(nearest);
    for (const Verb& verb : verb_table)
        if (const std::size_t d = distance(verb.word); d < best) {
            best = d;
            nearest = verb.word;
        }
    return std::string(nearest);
}

namespace {

// The collection's model for the verb `word`, asked about on the terminal
// where a change of model clears the name table.
void choose_instrument(const std::string& word, VerbSurroundings& surroundings) {
    // Answers whether the name table may be cleared. clear_names says yes beforehand; without a
    // terminal nobody can be asked, so the verb fails with the refusal instead of waiting or
    // assuming an answer. At the prompt any key but y or Y means no.
    const auto ask = [&](const NamesQuestion& question) {
        if (surroundings.clear_names) return true;
        if (!surroundings.input_is_terminal()) throw Error(question.unasked_refusal());
        std::ostream& err = surroundings.err();
        err << verbs::wrapped("czlib " + word + ": " + question.statement()) << question.prompt() << " (y/N) " << std::flush;
        const int answer = surroundings.terminal_answer().code;
        // Writes the key back after the prompt, but only printable ASCII: Enter, Escape or another
        // control code adds just the newline and cannot disturb the terminal.
        err << (answer >= ' ' && answer < 127 ? std::string(1, static_cast<char>(answer)) : std::string()) << "\n";
        return answer == 'y' || answer == 'Y';
    };
    // Lets collection_instrument take a lock in this verb's name, through the same lock_for_verb
    // that the verbs use for their own writes.
    const auto lock = [&](const std::string& file) { return verbs::lock_for_verb(surroundings, word.c_str(), file); };
    // When no model comes back, surroundings.instrument keeps the value it came with.
    if (std::optional<cz::Model> model = collection_instrument(surroundings.chosen_instrument, ask, lock))
        surroundings.instrument = *model;
}

}  // namespace

// An unknown word returns before anything in surroundings is changed. For a known one, success and
// the failures caught below share one ending: the gate is taken down, the channel is mentioned if
// need be, and the streams are checked.
int run_verb(const VerbCall& call, VerbSurroundings& surroundings) {
    const Verb* verb = find_verb(call.word);
    std::ostream& err = surroundings.err();
    if (!verb) {
        err << "czlib: no such verb" << (call.word.empty() ? "" : " '" + shown_name(call.word) + "'") << "\n";
        return exit_status::usage_error;
    }
    surroundings.answer_channel = {};  // said once in each run of a verb
    // How each failure is said, broken between words to fit the window.
    const std::string said = "czlib " + std::string(verb->word) + ": ";
    const auto* restore = std::get_if<RestoreOptions>(&call.options);
    // restore has a --yes of its own, which counts the same as the general one; for the other
    // verbs get_if returns null and only the general one matters.
    const bool yes = surroundings.yes || (restore && restore->yes);
    // The warning is printed even where yes already answers it. Without a terminal the answer is
    // no, and nothing is thrown, unlike in choose_instrument. The key comes from the KeySource
    // handed to the question, not from surroundings.terminal_answer.
    RiskyFormQuestion risky_form([&](const std::string& warning, KeySource& keys) {
        err << verbs::wrapped(said + warning);
        if (yes) return true;
        if (!surroundings.input_is_terminal()) return false;
        err << "Go on? (y/N) " << std::flush;
        const int answer = keys.read_key().code;
        err << (answer >= ' ' && answer < 127 ? std::string(1, static_cast<char>(answer)) : std::string()) << "\n";
        return answer == 'y' || answer == 'Y';
    });
    // risky_form lives in this call's frame, so the pointer may be used only while the verb runs.
    // It is set back to null below, before the object goes away.
    surroundings.risky_form_gate = &risky_form;
    // Wrapping the try in a lambda lets each handler return its status, and the code after it runs
    // whichever one did. Handlers are tried in order, so the one for std::exception stands last:
    // further up it would catch those of the others that derive from it. It is also the only one
    // that uses the verb's own failure status.
    const int status = [&] {
        try {
            // A refusal found while the call was put together is thrown here, inside the try, so
            // that it is told with the verb's name and synopsis like other usage errors.
            if (call.refusal) throw UsageError(*call.refusal);
            // Has to come before the verb, which may read surroundings.instrument: names_verb
            // takes the memories' labels from that model.
            choose_instrument(verb->word, surroundings);
            return verb->run(call, surroundings);
        } catch (const UsageError& problem) {
            err << verbs::wrapped(said + problem.what()) << "Usage: czlib " << verb->synopsis
                << "\nTry 'czlib --help' for more information.\n";
            return exit_status::usage_error;
        } catch (const Interrupted& signal) {
            err << verbs::wrapped(said + signal.what());
            return exit_status::after_signal(signal.signal_number);
        } catch (const TransferCut& cut) {
            err << verbs::wrapped(said + transfer_cut_text(cut));
            return exit_status::failed;
        } catch (const std::exception& failure) {
            err << verbs::wrapped(said + failure.what());
            return verb->failure_status;
        }
    }();
    surroundings.risky_form_gate = nullptr;
    // Comes after the run because only then are both the answer channel, emptied at the start, and
    // the chosen model settled. It is reached after a caught failure too.
    if (auto channel = unsaid_answer_channel(surroundings.answer_channel, cz::model_info(surroundings.instrument))) err << "czlib " << verb->word << ": " << *channel << "\n";
    return streams_reached(surroundings.out(), err, said, status, verb->failure_status);
}

// Turns output that could not be written into a failure. A stream keeps its error state, so a
// write that failed in the middle of the verb still shows here. If either stream failed, a lower
// status gives way to failure_status: diff's 0 for equal records becomes exit_status::trouble, so
// a script does not take lost output for an answer. A status from after_signal is kept, so the
// caller still learns of the signal.
int streams_reached(std::ostream& out, std::ostream& err, std::string_view said, int status, int failure_status) {
    // Clears what earlier calls left, so that a stale errno is not named as the reason. errno is
    // used only where write_failure has no reason to give.
    errno = 0;
    out.flush();
    const int out_reason = write_failure(out) != 0 ? write_failure(out) : errno;
    const bool out_failed = !out;
    if (out_failed)
        err << said << "cannot write standard output" << (out_reason != 0 ? std::string(": ") + std::strerror(out_reason) : std::string())
            << "\n";
    // Flushed after the message above, so that failing to write that message counts as well.
    err.flush();
    if (!out_failed && err) return status;
    return status >= exit_status::after_signal(0) ? status : failure_status;
}

}  // namespace czlib
