// czlib import [--keep-duplicates] FILE...

#include <cerrno>
#include <map>
#include <ostream>

#include "commands/verbs/verb_common.h"
#include "core/exit_status.h"
#include "platform/files/files.h"
#include "store/patch_bank.h"
#include "store/syx.h"

namespace czlib::verbs {

namespace {

struct Found {
    Tone tone;
    const std::string* file;
};

// The tones of every file in order; what could not be read is reported on err.
std::vector<Found> read_files(const Arguments& files, std::ostream& err, std::size_t& broken) {
    std::vector<Found> found;
    for (const std::string& file : files) {
        std::optional<std::uint64_t> length = file_length(file);
        if (!length) throw FileError(file, "open", ENOENT);
        SyxContents contents = read_syx(read_at(file, 0, static_cast<std::size_t>(*length)));
        for (const SyxReport& report : contents.reports)
            err << "czlib import: " << file << ": offset " << report.offset << ": " << report.reason << "; skipped\n";
        broken += contents.reports.size();
        for (const SyxTone& tone : contents.tones) found.push_back({tone.tone, &file});
    }
    return found;
}

std::string joined(const Arguments& files) {
    std::string text;
    for (const std::string& file : files) text += (text.empty() ? "" : ", ") + file;
    return text;
}

}  // namespace

int import_verb(const Call& call, VerbSurroundings& surroundings) {
    const bool keep_duplicates = call.has("keep-duplicates");
    const Arguments& files = call.operands;
    if (files.empty()) throw UsageError("name at least one .syx file");

    std::size_t broken = 0;
    std::vector<Found> found = read_files(files, surroundings.err(), broken);
    if (found.empty()) throw Error("no tone found in " + joined(files) + "; nothing was changed");

    // Every record already in the bank, by its first number.
    const std::uint64_t count = record_count();
    std::map<Tone, std::uint64_t> in_bank;
    for (std::uint64_t index = 0; index < count; ++index) {
        if (std::optional<Tone> tone = read_patch(static_cast<std::int32_t>(index))) in_bank.emplace(*tone, index + 1);
    }

    // One line per tone: the number it gets, or the record it already is.
    std::vector<Tone> added;
    std::vector<std::string> lines;
    for (const Found& tone : found) {
        auto [place, fresh] = in_bank.emplace(tone.tone, count + added.size() + 1);
        std::string name = printable_name(tone.tone);
        name.resize(name_length, ' ');
        if (fresh || keep_duplicates) {
            lines.push_back(record_column(count + added.size() + 1) + "  " + name + "  from " + *tone.file);
            added.push_back(tone.tone);
        } else {
            lines.push_back("    =  " + name + "  from " + *tone.file + ", already record " + std::to_string(place->second));
        }
    }
    check_room_for(count + added.size());
    if (!added.empty()) store_records(count, added);

    std::ostream& out = surroundings.out();
    for (const std::string& line : lines) out << line << "\n";
    if (added.empty())
        out << "No tone added to " << patch_file;
    else
        out << count_of(added.size(), "tone") << " added to " << patch_file << " as record" << (added.size() == 1 ? " " : "s ")
            << count + 1 << (added.size() == 1 ? "" : "-" + std::to_string(count + added.size()));
    std::size_t duplicates = found.size() - added.size();
    if (duplicates > 0)
        out << "; " << duplicates << (duplicates == 1 ? " was" : " were") << " already there (--keep-duplicates adds "
            << (duplicates == 1 ? "it" : "them") << " anyway)";
    if (broken > 0) out << "; " << count_of(broken, "broken message") << " skipped";
    out << ".\n";
    return exit_status::done;
}

}  // namespace czlib::verbs
