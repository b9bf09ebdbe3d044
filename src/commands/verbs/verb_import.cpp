// czlib import [--keep-duplicates] [--raw] FILE...

#include <algorithm>
#include <array>
#include <set>
#include <cctype>
#include <unordered_map>
#include <unordered_set>
#include <ostream>

#include "commands/verbs/verb_call.h"
#include "commands/verbs/verb_collection.h"
#include "commands/verbs/verb_records.h"
#include "commands/verbs/verb_text.h"
#include "core/cz_models.h"
#include "params/cz101_tone.h"
#include "params/text.h"
#include "core/errors.h"
#include "core/exit_status.h"
#include "core/shown_name.h"
#include "platform/files/files.h"
#include "store/memory_image.h"
#include "store/patch_bank.h"
#include "store/raw_dump.h"
#include "store/smf.h"
#include "store/syx.h"

namespace czlib::verbs {

namespace {

// The tones of one file; those that came without a name are named after it.
struct FileTones {
    std::string file;  // as input_name shows it
    std::vector<SyxTone> tones;
    std::optional<std::vector<Tone>> image;  // when the file is a whole memory image
    // The tones left out as repeats of one read before (past the first
    // repeats_listed of the file): how many, and where the tones they repeat are.
    std::size_t repeats_left_out = 0;
    std::set<std::pair<std::size_t, std::size_t>> repeated;  // (file, tone) in the files read
};

// The repeats of a tone read before that a file lists one a line; the rest
// are not kept, so that what an import holds grows with what it adds.
constexpr std::size_t repeats_listed = 64;

// The tones read so far, by what makes a repeat of them a duplicate (all 144
// bytes of a named tone, the 128 of one without a name), to where they are.
struct ReadBefore {
    std::unordered_map<Tone, std::pair<std::size_t, std::size_t>, ToneHash> named, unnamed;
};

// The kinds of messages skipped, as the summary names them.
constexpr std::array<std::array<const char*, 2>, skipped_kinds> skipped_names{{
    {"operation memory", "operation memories"},
    {"request", "requests"},
    {"mode message", "mode messages"},
    {"other CZ message", "other CZ messages"},
    {"message of another kind", "messages of other kinds"},
}};

// Names for the tones that came without one, made from their files' names:
// "BRASS 03" for the third tone of BRASS.SYX, "BRASS" for the only one. The
// file's name without its folder and extension, in the characters the
// panel offers; one too long keeps its first characters and its last five,
// a '-' between them, so that names of files that differ at the end stay
// apart. Within one import no two tones get the same name: a name already
// made gets "-2", "-3" after the file's part. The next of those to try is
// kept for each file's part and number, so that thousands of files of one
// name take no longer each than the first.
class FileNames {
public:
    std::array<std::uint8_t, name_length> make(const std::string& file, std::size_t number, std::size_t tones) {
        std::string base = file.substr(file.find_last_of('/') + 1);
        if (std::size_t dot = base.find_last_of('.'); dot != std::string::npos && dot > 0) base.erase(dot);
        for (char& c : base) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (!cz::is_panel_name_character(static_cast<std::uint8_t>(c))) c = '-';
        }
        std::string digits;
        if (tones > 1) {
            digits = std::to_string(number);
            const std::size_t width = std::max<std::size_t>(2, std::to_string(tones).size());
            digits.insert(0, width > digits.size() ? width - digits.size() : 0, '0');
            digits.insert(0, " ");
        }
        std::string name;
        // Each repeat is tried once for a part and number: those before it are made already.
        std::size_t& repeat = next_repeat_[base + '/' + digits];  // '/' is in no part
        for (repeat = std::max<std::size_t>(repeat, 1);; ++repeat) {
            const std::string again = repeat == 1 ? "" : "-" + std::to_string(repeat);
            name = cut(base, name_length - digits.size() - again.size()) + again + digits;
            if (made_.insert(name).second) break;
        }
        ++repeat;
        name.resize(name_length, ' ');
        std::array<std::uint8_t, name_length> bytes{};
        std::copy(name.begin(), name.end(), bytes.begin());
        return bytes;
    }

private:
    static std::string cut(const std::string& base, std::size_t room) {
        constexpr std::size_t end_kept = 5;
        if (base.size() <= room) return base;
        if (room <= end_kept + 1) return base.substr(0, room);
        return base.substr(0, room - end_kept - 1) + "-" + base.substr(base.size() - end_kept);
    }

    std::unordered_set<std::string> made_;
    std::unordered_map<std::string, std::size_t> next_repeat_;
};

std::string skipped_text(std::size_t broken, const std::array<std::size_t, skipped_kinds>& skipped) {
    std::vector<std::string> parts;
    if (broken > 0) parts.push_back(count_of(broken, "broken message"));
    for (std::size_t kind = 0; kind < skipped_kinds; ++kind)
        if (skipped[kind] > 0) parts.push_back(count_of(skipped[kind], skipped_names[kind][0], skipped_names[kind][1]));
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
}

// What the files held besides tones, and what was left of them.
struct FilesRead {
    std::vector<FileTones> found;
    std::size_t broken = 0;
    std::array<std::size_t, skipped_kinds> skipped{};
    std::size_t without_tones = 0;  // files that hold no tone, or none taken
    std::size_t not_read = 0;       // files that could not be read
    bool tones_left_out = false;    // a file that may hold tones was not taken: a raw dump, an unreadable file
};

// Whether `tones` are those of an instrument image: the CZ-1's 64 memories,
// or the memories of a model without names in its own form.
bool is_instrument_image(const std::vector<SyxTone>& tones) {
    if (memory_image(tones)) return true;
    UnnamedImage image;
    for (const SyxTone& tone : tones) {
        cz::Cz101Tone kept{};
        std::copy_n(tone.tone.begin(), kept.size(), kept.begin());
        if (tone.named || !tone.location || !image.tones.emplace(*tone.location, kept).second) return false;
    }
    return !image.tones.empty() && !models_made_from(InstrumentImage(std::move(image))).empty();
}

[[noreturn]] void refuse_raw(const std::string& file, const std::string& what) {
    throw Error(file + ": " + what + "; nothing was changed");
}

// The tones of a raw dump; anything plainly not one is refused, saying what it is.
std::vector<SyxTone> raw_tones(std::span<const std::uint8_t> bytes, const std::string& file, const std::string& argument) {
    switch (kind_of_file(bytes, argument)) {
    case FileKind::messages:
    case FileKind::midi_file: {
        const std::vector<SyxTone> tones = read_tone_file(bytes).tones;
        const std::string found = is_instrument_image(tones) ? "an instrument image, " + count_of(tones.size(), "tone") +
                                                                   " in system exclusive messages"
                                  : is_standard_midi_file(bytes) ? "a MIDI file (it begins with MThd), " +
                                                                       count_of(tones.size(), "tone message") + " in it"
                                                                 : "system exclusive messages from its first byte (F0), " +
                                                                       count_of(tones.size(), "tone message") + " in them";
        refuse_raw(file, "import it without --raw: " + found);
    }
    case FileKind::text: refuse_raw(file, "printable text, no raw dump");
    case FileKind::library: refuse_raw(file, "a library file, no raw dump");
    case FileKind::empty: refuse_raw(file, "empty, no raw dump");
    case FileKind::raw_dump:
    case FileKind::unknown: break;
    }
    std::optional<std::vector<SyxTone>> tones = read_raw_dump(bytes);
    if (!tones)
        refuse_raw(file, std::to_string(bytes.size()) + " bytes are no whole number of 128-byte tones or 144-byte records");
    return std::move(*tones);
}

// The tones of every file in order; what could not be read is reported on
// err, at most syx_reports_kept lines a file, and a file that holds no tone
// is named and skipped. A file read with `raw` is a raw dump; without it, a
// file that looks like one is left out.
FilesRead read_files(const Arguments& files, bool raw, bool keep_duplicates, std::ostream& err) {
    FilesRead read;
    FileNames names;
    ReadBefore read_before;
    // The loose tones kept that were not matched against those read before
    // (all of them with --keep-duplicates); the others are read_before's.
    std::size_t unmatched = 0;
    for (const std::string& argument : files) {
        const std::string file = input_name(argument);
        auto skip = [&](const std::string& why) { err << wrapped("czlib import: " + file + ": " + why + "; skipped"); };
        // "-" is standard input; pipes and FIFOs are read as they come.
        std::vector<std::uint8_t> bytes;
        try {
            bytes = read_input(argument);
        } catch (const FileError& failure) {
            err << wrapped("czlib import: " + std::string(failure.what()) + "; skipped");
            ++read.not_read;
            read.tones_left_out = true;
            continue;
        }
        SyxContents contents;
        const FileKind kind = raw ? FileKind::raw_dump : kind_of_file(bytes, argument);  // raw_tones tells a raw one
        if (raw) {
            contents.tones = raw_tones(bytes, file, argument);
        } else if (kind == FileKind::messages || kind == FileKind::midi_file || kind == FileKind::unknown) {
            contents = read_tone_file(bytes);
        }
        for (const SyxReport& report : contents.reports)
            err << wrapped("czlib import: " + file + ": offset " + std::to_string(report.offset) + ": " + report.reason +
                           "; skipped");
        if (contents.reports_left_out > 0)
            err << wrapped("czlib import: " + file + ": and " + std::to_string(contents.reports_left_out) + " more broken " +
                           (contents.reports_left_out == 1 ? "message" : "messages") + " skipped");
        const std::size_t broken = contents.reports.size() + contents.reports_left_out;
        read.broken += broken;
        for (std::size_t kind_skipped = 0; kind_skipped < skipped_kinds; ++kind_skipped) read.skipped[kind_skipped] += contents.skipped[kind_skipped];
        if (contents.tones.empty()) {
            ++read.without_tones;
            if (kind == FileKind::raw_dump) {
                read.tones_left_out = true;
                skip("no tone message (a raw dump of " + count_of(raw_dump_shape(bytes)->tones, "tone") +
                     ", it seems: import it with --raw)");
            } else {
                const std::string held = skipped_text(broken, contents.skipped);
                skip(std::string("no tone (") +
                     (kind == FileKind::empty     ? "empty"
                      : kind == FileKind::text    ? "text"
                      : kind == FileKind::library ? "library file"
                      : held.empty()              ? "no message"
                                                  : held.c_str()) +
                     ")");
            }
            continue;
        }
        std::vector<std::uint8_t>().swap(bytes);  // the file's bytes are not held past its tones
        // A memory image keeps all its tones; so does an import that keeps duplicates.
        const bool image_shaped = contents.tones.size() == static_cast<std::size_t>(records_per_bank);
        FileTones kept;
        kept.file = file;
        std::size_t repeats = 0;
        for (std::size_t i = 0; i < contents.tones.size(); ++i) {
            SyxTone& tone = contents.tones[i];
            if (!keep_duplicates && !image_shaped) {
                auto& before = tone.named ? read_before.named : read_before.unnamed;
                auto [first, fresh] = before.emplace(tone.tone, std::pair(read.found.size(), kept.tones.size()));
                if (!fresh && ++repeats > repeats_listed) {
                    ++kept.repeats_left_out;
                    kept.repeated.insert(first->second);
                    continue;
                }
            }
            if (!tone.named)
                tone.tone = cz::tone_from_cz101(std::span<const std::uint8_t, cz::cz101_tone_size>(tone.tone.data(), cz::cz101_tone_size),
                                                names.make(argument == "-" ? "stdin" : argument, i + 1, contents.tones.size()));
            kept.tones.push_back(tone);
        }
        if (image_shaped) kept.image = memory_image(kept.tones);
        if (!kept.image && (keep_duplicates || image_shaped)) unmatched += kept.tones.size();
        const std::size_t to_add = unmatched + read_before.named.size() + read_before.unnamed.size();
        // Without --keep-duplicates as many as the bank holds may be in it already.
        const std::size_t room = static_cast<std::size_t>(most_records_offered) * (keep_duplicates ? 1 : 2);
        if (to_add > room)
            throw Error(file + ": the files up to it hold " + std::to_string(to_add) + (keep_duplicates ? " tones" : " different tones") +
                        " to add, more than " + patch_file + " has room for (record numbers stop at " +
                        std::to_string(most_records_offered) + "); nothing was changed");
        read.found.push_back(std::move(kept));
    }
    return read;
}

// The records `records` name, sorted, each once, runs as ranges: "record 2",
// "records 2, 4-6".
std::string numbers_text(std::vector<RecordIndex> records) {
    std::sort(records.begin(), records.end());
    records.erase(std::unique(records.begin(), records.end()), records.end());
    std::string text = records.size() == 1 ? "record " : "records ";
    for (std::size_t at = 0; at < records.size();) {
        std::size_t last = at;
        while (last + 1 < records.size() && records[last + 1].index() == records[last].index() + 1) ++last;
        text += (at == 0 ? "" : ", ") + std::to_string(records[at].number());
        if (last > at) text += "-" + std::to_string(records[last].number());
        at = last + 1;
    }
    return text;
}

std::string joined(const Arguments& files) {
    std::string text;
    for (const std::string& file : files) text += (text.empty() ? "" : ", ") + input_name(file);
    return text;
}


// The bank of `records` (the whole bank file) that holds exactly `image`, if one does.
std::optional<int> bank_holding(const std::vector<Tone>& image, const std::vector<Tone>& records) {
    for (std::size_t first = 0; first + records_per_bank <= records.size(); first += records_per_bank)
        if (std::equal(image.begin(), image.end(), records.begin() + static_cast<std::ptrdiff_t>(first)))
            return static_cast<int>(first / records_per_bank) + 1;
    return std::nullopt;
}

}  // namespace

int import_verb(const ImportOptions& options, const Arguments& files, VerbSurroundings& surroundings) {
    const bool keep_duplicates = options.keep_duplicates;
    if (files.empty()) throw UsageError("name at least one .syx or MIDI file");

    FilesRead read = read_files(files, options.raw, options.keep_duplicates, surroundings.err());
    const std::vector<FileTones>& found = read.found;
    std::size_t tones_found = 0;
    for (const FileTones& file : found) tones_found += file.tones.size() + file.repeats_left_out;
    if (tones_found == 0) {
        std::string what = skipped_text(read.broken, read.skipped);
        throw Error("no tone found in " + joined(files) + (what.empty() ? "" : " (skipped: " + what + ")") + "; nothing was changed");
    }

    CollectionWriter writer = lock_for_verb(surroundings, "import", patch_file);
    const std::uint64_t count = record_count();
    // A bank with no room left is refused before it is read.
    check_room_for(count + 1);
    // Every record already in the bank, by its first number: one read of the file.
    const std::vector<Tone> bank_records = read_all_records();
    std::vector<Tone> loose_tones;
    for (const FileTones& file : found)
        if (!file.image)
            for (const SyxTone& tone : file.tones) loose_tones.push_back(tone.tone);
    // A tone with a name is the record that holds all its 144 bytes; one
    // without is the first record that plays its 128, whatever its name.
    RecordsByTone in_bank = records_by_tone(bank_records, loose_tones);
    RecordsBySound by_sound = records_by_sound(bank_records, loose_tones);
    // Every loose tone goes into both, each hashed once.
    in_bank.reserve(in_bank.size() + loose_tones.size());
    by_sound.reserve(by_sound.size() + loose_tones.size());

    // Loose tones first, one line each: the number it gets, or the record it
    // already is. Then each memory image into a whole bank of its own.
    std::vector<Tone> records;  // after the last record, emptied slots included
    auto next = [&] { return RecordIndex(count + records.size()); };  // the record the next one becomes
    auto held_at = [&](RecordIndex record) -> const Tone& {
        const auto index = static_cast<std::uint64_t>(record.index());
        return index < count ? bank_records[index] : records[index - count];
    };
    std::string lines;  // one a tone, written in one go
    auto add_line = [&lines](const std::string& line) { lines += line + "\n"; };
    std::vector<RecordIndex> merged_into;
    std::size_t added = 0;
    std::vector<std::vector<RecordIndex>> record_of(found.size());  // each loose tone's record, by file
    for (std::size_t at = 0; at < found.size(); ++at) {
        const FileTones& file = found[at];
        if (file.image) continue;
        for (const SyxTone& tone : file.tones) {
            const RecordIndex record = next();
            record_of[at].push_back(record);
            auto [exact, fresh] = in_bank.emplace(tone.tone, record);
            auto [same_sound, new_sound] = by_sound.emplace(sound_of(tone.tone), record);
            const std::optional<RecordIndex> already =
                !fresh ? std::optional(exact->second) : !tone.named && !new_sound ? std::optional(same_sound->second) : std::nullopt;
            if (already && !keep_duplicates) {
                if (fresh) in_bank.erase(exact);
                if (new_sound) by_sound.erase(same_sound);
                add_line("    =  " + padded_name(tone.tone) + "  from " + file.file + ", already record " +
                                std::to_string(already->number()));
                merged_into.push_back(*already);
                record_of[at].back() = *already;
                continue;
            }
            std::string line = record_column(record) + "  " + padded_name(tone.tone) + "  from " + file.file;
            if (!new_sound && !already) {
                const RecordIndex like = same_sound->second;
                line += "; same sound as " + std::to_string(like.number()) + " " + printable_name(tone_name(held_at(like)));
            }
            add_line(line);
            records.push_back(tone.tone);
        }
        if (file.repeats_left_out > 0) {
            std::vector<RecordIndex> repeated;
            for (auto [in_file, tone] : file.repeated) repeated.push_back(record_of[in_file][tone]);
            add_line("    =  " + count_of(file.repeats_left_out, "more tone") + " from " + file.file + ", already " +
                     numbers_text(repeated));
            merged_into.insert(merged_into.end(), repeated.begin(), repeated.end());
        }
    }
    const std::size_t loose = records.size();
    std::vector<std::string> banks;  // what the summary says of each image added
    for (const FileTones& file : found) {
        if (!file.image) continue;
        if (std::optional<int> bank = keep_duplicates ? std::nullopt : bank_holding(*file.image, bank_records)) {
            add_line("    =  the memory image in " + file.file + ", already bank " + std::to_string(*bank));
            continue;
        }
        const RecordIndex end = next(), first = next_bank_start(count + records.size());
        records.resize(static_cast<std::size_t>(first.index()) - count, Tone{});
        for (std::size_t memory = 0; memory < file.image->size(); ++memory) {
            const Tone& tone = (*file.image)[memory];
            add_line(record_column(next()) + "  " + padded_name(tone) + "  from " + file.file +
                            ", memory " + std::to_string(memory + 1));
            records.push_back(tone);
        }
        banks.push_back("the memory image in " + file.file + " as bank " + std::to_string(first.index() / records_per_bank + 1) + " (" +
                        records_text(first, first + (records_per_bank - 1)) + ")" +
                        (first > end ? ", after " + count_of(static_cast<std::uint64_t>(first - end), "emptied slot") + " to reach it" : ""));
        added += file.image->size();
    }
    added += loose;
    check_room_for(count + records.size());
    if (!records.empty()) write_records(writer, RecordIndex(count), records);

    std::ostream& out = surroundings.out();
    // Kept as they came, but said: values beyond what any panel sets.
    for (std::size_t at = 0; at < records.size(); ++at)
        for (const BeyondPanel& beyond : beyond_panel(records[at]))
            add_line("record " + std::to_string(RecordIndex(count + at).number()) + ": " + beyond_panel_text(beyond));
    if (!lines.empty()) out << wrapped(lines);
    std::string summary = (added == 0 ? "No tone" : count_of(added, "tone")) + " added to " + patch_file;
    if (loose > 0) summary += " as " + records_text(RecordIndex(count), RecordIndex(count + loose - 1));
    for (std::size_t i = 0; i < banks.size(); ++i) summary += (i == 0 && loose == 0 ? ": " : "; ") + banks[i];
    const std::size_t duplicates = tones_found - added;
    if (duplicates > 0)
        summary += "; " + std::to_string(duplicates) + (duplicates == 1 ? " was" : " were") + " already there" +
                   (merged_into.empty() ? "" : ", as " + numbers_text(merged_into)) + " (--keep-duplicates adds " +
                   (duplicates == 1 ? "it" : "them") + " anyway)";
    std::string what;  // the files first, then the messages in them
    if (read.without_tones > 0) what += count_of(read.without_tones, "file with no tone", "files with no tone") + ", ";
    if (read.not_read > 0) what += count_of(read.not_read, "file that could not be read", "files that could not be read") + ", ";
    what += skipped_text(read.broken, read.skipped);
    if (what.ends_with(", ")) what.resize(what.size() - 2);
    if (!what.empty()) summary += "; skipped: " + what;
    out << wrapped(summary + ".");
    return read.tones_left_out ? exit_status::failed : exit_status::done;
}

}  // namespace czlib::verbs
