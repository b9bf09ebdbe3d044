// czlib render RECORD|FIRST-LAST [-o FILE|DIR|-] [--note=N|--chord=N,N...]
//   [--velocity=V] [--hold=S] [--length=S] [--tune=HZ] [--rate=HZ]

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>
#include <cctype>
#include <charconv>
#include <cmath>
#include <ostream>

#include "commands/verbs/verb_arguments.h"
#include "commands/verbs/verb_call.h"
#include "commands/verbs/verb_collection.h"
#include "commands/verbs/verb_text.h"
#include "core/exit_status.h"
#include "platform/files/files.h"
#include "store/patch_bank.h"
#include "synth/engine.h"
#include "synth/wav.h"

namespace czlib::verbs {

namespace {

constexpr double longest_seconds = 60;  // of --hold and --length
constexpr double died_away_seconds = 10;  // the most a file holds without --length

// A decimal from `low` to `high`, fractions allowed.
double decimal(std::string_view option, std::string_view text, double low, double high) {
    double value = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || failure != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value < low ||
        value > high) {
        const auto shown = [](double number) {
            std::string written = std::to_string(number);
            written.erase(written.find_last_not_of('0') + 1);
            if (written.back() == '.') written.pop_back();
            return written;
        };
        throw UsageError("--" + std::string(option) + " takes a number from " + shown(low) + " to " + shown(high) + ", not '" +
                         std::string(text) + "'");
    }
    return value;
}

int whole(std::string_view option, std::string_view text, int low, int high) {
    const std::optional<std::int32_t> number = text == "0" ? 0 : positive_number(text);
    if (!number || *number < low || *number > high)
        throw UsageError("--" + std::string(option) + " takes a whole number from " + std::to_string(low) + " to " +
                         std::to_string(high) + ", not '" + std::string(text) + "'");
    return *number;
}

// A MIDI note as a number 0-127 or a name: C4 is 60, C#4 or Db4 61, C-1 0.
int note_value(std::string_view option, std::string_view text) {
    if (!text.empty() && std::isdigit(static_cast<unsigned char>(text.front()))) return whole(option, text, 0, 127);
    const std::string refusal = "--" + std::string(option) + " takes a MIDI note 0-127 or a name from C-1 to G9 (C4 = 60), not '" +
                                std::string(text) + "'";
    constexpr std::array<int, 7> semitones{9, 11, 0, 2, 4, 5, 7};  // A to G
    if (text.empty()) throw UsageError(refusal);
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text.front())));
    if (letter < 'A' || letter > 'G') throw UsageError(refusal);
    int note = semitones[static_cast<std::size_t>(letter - 'A')];
    std::size_t at = 1;
    if (at < text.size() && (text[at] == '#' || text[at] == 'b')) note += text[at++] == '#' ? 1 : -1;
    int octave = 0;
    const std::string_view digits = text.substr(at);
    const auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), octave);
    if (digits.empty() || failure != std::errc() || end != digits.data() + digits.size()) throw UsageError(refusal);
    note += 12 * (octave + 1);
    if (note < 0 || note > 127) throw UsageError(refusal);
    return note;
}

// The first and last record a RECORD or FIRST-LAST names.
std::pair<std::int32_t, std::int32_t> record_span(const std::string& text) {
    if (const std::optional<std::int32_t> record = positive_number(text)) return {*record, *record};
    const std::size_t dash = text.find('-');
    if (dash != std::string::npos) {
        const auto first = positive_number(std::string_view(text).substr(0, dash));
        const auto last = positive_number(std::string_view(text).substr(dash + 1));
        if (first && last && *first <= *last) return {*first, *last};
    }
    throw UsageError("'" + text + "' is not a record N or a range FIRST-LAST");
}

// "012-BRASS_1.wav": the number as wide as the range's last, then the name
// with each run of what a shell or another system would trip on made one '_'.
std::string file_name(RecordIndex record, const Tone& tone, std::int32_t last) {
    std::string number = std::to_string(record.number());
    number.insert(0, std::to_string(last).size() - number.size(), '0');
    std::string name;
    for (char c : printable_name(tone)) {
        const bool kept = std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.';
        if (kept || name.empty() || name.back() != '_') name += kept ? c : '_';
    }
    return number + (name.empty() ? "" : "-" + name) + ".wav";
}

// The end bytes whose high nibble the CZ-101 family compares as part of the end.
bool hides_an_end(const Tone& tone) {
    for (int line : {1, 2})
        for (Module module : {Module::dca, Module::dcw, Module::dco})
            if (tone[byte_map::end_byte(line, module)] > byte_map::end_step_bits) return true;
    return false;
}

// One record to render, and how it went.
struct Rendering {
    RecordIndex record;
    Tone tone;
    std::string target;
    std::int64_t samples = 0;
    std::int64_t clipped = 0;
    std::exception_ptr failure = nullptr;  // the file is not written
};

constexpr unsigned most_workers = 8;

// `job` on each of `renderings`, on a few threads; a failure is kept in its rendering.
template <class Job>
void each_on_workers(std::vector<Rendering>& renderings, const Job& job) {
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i; (i = next++) < renderings.size();) {
            try {
                job(renderings[i]);
            } catch (...) {
                renderings[i].failure = std::current_exception();
            }
        }
    };
    const unsigned workers = std::min<unsigned>({most_workers, std::max(1u, std::thread::hardware_concurrency()),
                                                 static_cast<unsigned>(renderings.size())});
    std::vector<std::thread> threads;
    try {
        for (unsigned i = 1; i < workers; ++i) threads.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer threads than hoped: those there are do all the work.
    }
    work();
    for (std::thread& thread : threads) thread.join();
}

std::string record_list(const std::vector<RecordIndex>& records) {
    std::string text = records.size() == 1 ? "record " : "records ";
    for (std::size_t i = 0; i < records.size(); ++i) text += (i ? ", " : "") + std::to_string(records[i].number());
    return text;
}

}  // namespace

void take_render_option(RenderOptions& options, std::string_view option, std::string_view value) {
    if (option == "output") {
        if (value.empty()) throw UsageError("-o needs a file, a directory or -");
        options.output = std::string(value);
    } else if (option == "note") {
        options.notes = {note_value(option, value)};
    } else if (option == "chord") {
        options.notes.clear();
        for (std::size_t from = 0; from <= value.size();) {
            const std::size_t comma = std::min(value.find(',', from), value.size());
            options.notes.push_back(note_value(option, value.substr(from, comma - from)));
            from = comma + 1;
        }
    } else if (option == "velocity") {
        options.velocity = whole(option, value, 1, 127);
    } else if (option == "hold") {
        options.hold = decimal(option, value, 0, longest_seconds);
    } else if (option == "length") {
        options.length = decimal(option, value, 0.001, longest_seconds);
    } else if (option == "tune") {
        options.tune = decimal(option, value, 400, 480);
    } else {
        options.rate = whole(option, value, 8000, 192000);
    }
}

int render_verb(const RenderOptions& options, const Arguments& operands, VerbSurroundings& surroundings) {
    if (operands.size() != 1) throw UsageError(operands.empty() ? "name the record or the range to render" : "too many arguments");
    const auto [first, last] = record_span(operands[0]);
    const bool single = first == last;
    const std::string output = options.output.value_or(".");
    const bool into_directory = output != "-" && is_directory(output);
    if (!single && !into_directory)
        throw UsageError("a range is written a file a record: give -o an existing directory, not '" + output + "'");

    const std::uint64_t count = record_count();
    if (static_cast<std::uint64_t>(last) > count)
        throw Error("there is no record " + std::to_string(last) + ": " + patch_file + " holds " + count_of(count, "record") +
                    "; nothing was written");
    const cz::ModelInfo& model = cz::model_info(surroundings.instrument);
    const synth::Rules rules = surroundings.instrument == cz::Model::cz1 ? synth::Rules::cz1 : synth::Rules::cz101;

    // Every tone first, so that one that cannot be played leaves nothing written.
    std::vector<std::pair<RecordIndex, Tone>> tones;
    std::uint64_t emptied = 0;
    for (std::int32_t number = first; number <= last; ++number) {
        const RecordIndex record = RecordIndex::from_number(number);
        const Tone tone = read_patch(record).value_or(Tone{});
        if (is_emptied_slot(tone)) {
            ++emptied;
            continue;
        }
        const bool two_lines = (tone[byte_map::line_byte] & byte_map::line_select_bits) >= 2;
        const int notes_at_once = model.voices / (two_lines ? 2 : 1);
        if (static_cast<int>(options.notes.size()) > notes_at_once)
            throw UsageError("the " + std::string(model.name) + " plays " + std::to_string(notes_at_once) + " notes of record " +
                             std::to_string(number) + " at once (" + (two_lines ? "two lines" : "one line") + " a note), and --chord gives " +
                             std::to_string(options.notes.size()) + "; nothing was written");
        tones.emplace_back(record, tone);
    }
    if (tones.empty()) throw Error(records_text(RecordIndex::from_number(first), RecordIndex::from_number(last)) +
                                   " holds no tone to render; nothing was written");

    const std::int64_t held = std::llround(options.hold * synth::chip_rate);
    const std::int64_t most = std::llround(options.length.value_or(died_away_seconds) * synth::chip_rate);
    std::vector<Rendering> renderings;
    for (const auto& [record, tone] : tones) {
        const std::string name = file_name(record, tone, last);
        renderings.push_back({record, tone, !into_directory ? output : options.output ? output + "/" + name : name});
        refuse_own_file(renderings.back().target);
    }
    // Each file is flushed to the disk before the next is begun on its worker:
    // a few workers let the flushes overlap.
    const auto render_one = [&](Rendering& rendering) {
        std::vector<synth::Key> keys;
        for (int note : options.notes) keys.push_back({note, options.velocity, 0, held});
        synth::Performance performance(rendering.tone, std::move(keys), {options.tune, rules});
        std::vector<std::int16_t> samples = synth::render_all(performance, most);
        if (options.length) samples.resize(static_cast<std::size_t>(most), 0);
        rendering.samples = static_cast<std::int64_t>(samples.size());
        rendering.clipped = performance.clipped();
        write_output(rendering.target, synth::wav_file(synth::resampled(samples, synth::chip_rate, options.rate), options.rate));
    };
    each_on_workers(renderings, render_one);

    std::vector<RecordIndex> clipped, hidden_ends;
    std::int64_t clipped_samples = 0;
    std::exception_ptr first_failure;
    // With the sound on standard output, the account goes with the other messages.
    std::ostream& out = output == "-" ? surroundings.err() : surroundings.out();
    for (const Rendering& rendering : renderings) {
        if (rendering.failure) {
            if (!first_failure) first_failure = rendering.failure;
            continue;
        }
        if (rendering.clipped) {
            clipped.push_back(rendering.record);
            clipped_samples += rendering.clipped;
        }
        if (rules == synth::Rules::cz101 && hides_an_end(rendering.tone)) hidden_ends.push_back(rendering.record);
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.2f", double(rendering.samples) / synth::chip_rate);
        out << wrapped("Record " + std::to_string(rendering.record.number()) + " (" + printable_name(rendering.tone) + "): " + seconds +
                       " s at " + std::to_string(options.rate) + " Hz written to " + output_name(rendering.target) + ".");
    }
    std::ostream& err = surroundings.err();
    if (!hidden_ends.empty())
        err << wrapped("czlib render: " + record_list(hidden_ends) +
                       " played by the CZ-101 family's rules with an end byte whose high nibble is set (a CZ-1 velocity): "
                       "as on a CZ-101, that envelope never meets its end step; it holds step 8 until key-off");
    if (!clipped.empty())
        err << wrapped("czlib render: " + record_list(clipped) + " clipped where the voices summed past 16 bits (" +
                       count_of(static_cast<std::uint64_t>(clipped_samples), "sample") + "), as the instrument's output clips");
    if (emptied) out << wrapped(count_of(emptied, "emptied slot") + " left out.");
    if (first_failure) std::rethrow_exception(first_failure);  // what was written is said above
    return exit_status::done;
}

}  // namespace czlib::verbs
