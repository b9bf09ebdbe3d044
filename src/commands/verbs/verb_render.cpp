// czlib render RECORD|FIRST-LAST [-o FILE|DIR|-] [--note=N|--chord=N,N...|--phrase=N,N...]
//   [--velocity=V] [--hold=S] [--length=S] [--tune=HZ] [--rate=HZ]

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <functional>
#include <system_error>
#include <thread>
#include <cctype>
#include <charconv>
#include <cmath>
#include <ostream>

#include "commands/sound_player.h"
#include "commands/verbs/hearing.h"
#include "commands/verbs/verb_arguments.h"
#include "commands/verbs/verb_call.h"
#include "commands/verbs/verb_collection.h"
#include "commands/verbs/verb_text.h"
#include "core/exit_status.h"
#include "core/sound_output.h"
#include "platform/files/files.h"
#include "store/patch_bank.h"
#include "synth/engine.h"
#include "synth/wav.h"

namespace czlib::verbs {

namespace {

constexpr double longest_seconds = 60;  // of --hold and --length
constexpr double died_away_seconds = 10;  // the most a file holds without --length, a phrase's notes aside

// A decimal from `low` to `high`, fractions allowed.
double decimal(std::string_view option, std::string_view text, double low, double high) {
    double value = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so the end is compared to refuse
    // "1.5x". It also reads "inf" and "nan", which the finite test turns away.
    if (text.empty() || failure != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value < low ||
        value > high) {
        const auto shown = [](double number) {
            std::string written = std::to_string(number);
            // to_string writes six decimals: 0.001000 becomes 0.001, and 60.000000 becomes "60."
            // and then 60. The point stops the trimming, so the zeros of 400 stay.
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
    // "0" is taken by itself, apart from positive_number, so that a range starting at 0, such as
    // that of MIDI notes, can be met.
    const std::optional<std::int32_t> number = text == "0" ? 0 : positive_number(text);
    if (!number || *number < low || *number > high)
        throw UsageError("--" + std::string(option) + " takes a whole number from " + std::to_string(low) + " to " +
                         std::to_string(high) + ", not '" + std::string(text) + "'");
    return *number;
}

// A MIDI note as a number 0-127 or a name: C4 is 60, C#4 or Db4 61, C-1 0.
int note_value(std::string_view option, std::string_view text) {
    // A leading digit can only mean a number, since a name starts with its letter.
    if (!text.empty() && std::isdigit(static_cast<unsigned char>(text.front()))) return whole(option, text, 0, 127);
    const std::string refusal = "--" + std::string(option) + " takes a MIDI note 0-127 or a name from C-1 to G9 (C4 = 60), not '" +
                                std::string(text) + "'";
    // Semitones above the C of the same octave, indexed by letter - 'A'; A and B come first in the
    // table but highest in the octave.
    constexpr std::array<int, 7> semitones{9, 11, 0, 2, 4, 5, 7};  // A to G
    if (text.empty()) throw UsageError(refusal);
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text.front())));
    if (letter < 'A' || letter > 'G') throw UsageError(refusal);
    int note = semitones[static_cast<std::size_t>(letter - 'A')];
    std::size_t at = 1;
    // The first letter is already taken, so a 'b' here is a flat: "bb3" is B flat 3, and "b3"
    // plain B. Only a small 'b' counts.
    if (at < text.size() && (text[at] == '#' || text[at] == 'b')) note += text[at++] == '#' ? 1 : -1;
    int octave = 0;
    const std::string_view digits = text.substr(at);
    // from_chars takes a minus sign, which is how octave -1 is read.
    const auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), octave);
    if (digits.empty() || failure != std::errc() || end != digits.data() + digits.size()) throw UsageError(refusal);
    // Octave -1 starts at note 0, hence the + 1: C#4 is 0 + 1 + 12 * 5 = 61, and G9 is 7 + 12 * 10
    // = 127.
    note += 12 * (octave + 1);
    // An accidental can step over either edge: Cb-1 comes to -1 and G#9 to 128.
    if (note < 0 || note > 127) throw UsageError(refusal);
    return note;
}

// The first and last record a RECORD or FIRST-LAST names.
std::pair<std::int32_t, std::int32_t> record_span(const std::string& text) {
    // A single record is a range whose ends are equal, which is how render_verb tells the two
    // apart.
    if (const std::optional<std::int32_t> record = positive_number(text)) return {*record, *record};
    const std::size_t dash = text.find('-');
    if (dash != std::string::npos) {
        const auto first = positive_number(std::string_view(text).substr(0, dash));
        const auto last = positive_number(std::string_view(text).substr(dash + 1));
        // A range written backwards, such as 12-3, falls through to the refusal instead of being
        // turned round.
        if (first && last && *first <= *last) return {*first, *last};
    }
    throw UsageError("'" + text + "' is not a record N or a range FIRST-LAST");
}

// "012-BRASS_1.wav": the number as wide as the range's last, then the name
// with each run of what a shell or another system would trip on made one '_'.
std::string file_name(RecordIndex record, const Tone& tone, std::int32_t last) {
    std::string number = std::to_string(record.number());
    // Needs a record no higher than `last`, or the unsigned difference would wrap. With last 120,
    // record 12 gets one zero, "012"; a single record is its own last and gets none.
    number.insert(0, std::to_string(last).size() - number.size(), '0');
    std::string name;
    for (char c : printable_name(tone)) {
        const bool kept = std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.';
        // A character that is not kept adds '_' only if the name does not already end in one, so
        // "A / B" becomes "A_B". A '_' in the tone's name is folded the same way.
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
    // Counted at the chip's rate, before resampling, as seconds_text expects.
    std::int64_t samples = 0;
    std::int64_t clipped = 0;
    std::exception_ptr failure = nullptr;  // the file is not written
};

constexpr unsigned most_workers = 8;

// `job` on each of `renderings`, on a few threads; a failure is kept in its rendering.
template <class Job>
void each_on_workers(std::vector<Rendering>& renderings, const Job& job) {
    // The counter hands each index to one worker only, so no two threads touch the same rendering
    // and the vector needs no lock.
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i; (i = next++) < renderings.size();) {
            // An exception that left a thread's function would end the whole program; kept in its
            // rendering, it also lets the other files go on.
            try {
                job(renderings[i]);
            } catch (...) {
                renderings[i].failure = std::current_exception();
            }
        }
    };
    // hardware_concurrency may give 0 when the count is unknown, hence the 1. More workers than
    // renderings would find nothing to do.
    const unsigned workers = std::min<unsigned>({most_workers, std::max(1u, std::thread::hardware_concurrency()),
                                                 static_cast<unsigned>(renderings.size())});
    std::vector<std::thread> threads;
    try {
        // Starts at 1 because the calling thread is a worker too: a single rendering starts no
        // thread.
        for (unsigned i = 1; i < workers; ++i) threads.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer threads than hoped: those there are do all the work.
    }
    work();
    // The workers hold references to `next`, `renderings` and `job`, so they must end before this
    // returns. After the joins the caller can read the results without a lock.
    for (std::thread& thread : threads) thread.join();
}

std::string record_list(const std::vector<RecordIndex>& records) {
    std::string text = records.size() == 1 ? "record " : "records ";
    for (std::size_t i = 0; i < records.size(); ++i) text += (i ? ", " : "") + std::to_string(records[i].number());
    return text;
}

// The tones of records `first` to `last`, emptied slots counted into
// `emptied`; all are checked before any is played, so that one that cannot
// be leaves nothing done.
std::vector<std::pair<RecordIndex, Tone>> selected_tones(std::int32_t first, std::int32_t last, const RenderOptions& options,
                                                         cz::Model instrument, std::uint64_t& emptied) {
    const std::uint64_t count = record_count();
    // record_span gives first <= last, so checking the last covers the whole range.
    if (static_cast<std::uint64_t>(last) > count)
        throw Error("there is no record " + std::to_string(last) + ": " + patch_file + " holds " + count_of(count, "record") +
                    "; nothing was done");
    const cz::ModelInfo& model = cz::model_info(instrument);
    std::vector<std::pair<RecordIndex, Tone>> tones;
    for (std::int32_t number = first; number <= last; ++number) {
        const RecordIndex record = RecordIndex::from_number(number);
        const Tone tone = read_patch(record).value_or(Tone{});
        // An emptied slot inside a range is passed over and counted, not refused; only a range
        // with nothing else in it fails, below.
        if (is_emptied_slot(tone)) {
            ++emptied;
            continue;
        }
        // Line selects of 2 and up sound both lines, and each line takes a voice: on a model of 8
        // voices a one-line tone plays 8 notes at once, a two-line tone 4.
        const bool two_lines = (tone[byte_map::line_byte] & byte_map::line_select_bits) >= 2;
        const int notes_at_once = model.voices / (two_lines ? 2 : 1);
        // The notes of a phrase come one after another, so only a chord is held to this limit. It
        // is checked for each record, since the limit depends on the tone.
        if (!options.in_turn && static_cast<int>(options.notes.size()) > notes_at_once)
            throw UsageError("the " + std::string(model.name) + " plays " + std::to_string(notes_at_once) + " notes of record " +
                             std::to_string(number) + " at once (" + (two_lines ? "two lines" : "one line") +
                             " a note), and --chord gives " + std::to_string(options.notes.size()) + "; nothing was done");
        tones.emplace_back(record, tone);
    }
    if (tones.empty())
        throw Error(records_text(RecordIndex::from_number(first), RecordIndex::from_number(last)) + " holds no tone to play; nothing was done");
    return tones;
}

// A tone's sound as the options ask for it, at their rate.
struct Sound {
    // At the rate the options ask for, unlike chip_samples below.
    std::vector<std::int16_t> samples;
    std::int64_t chip_samples = 0;  // at 40 kHz
    std::int64_t clipped = 0;
};

// A tone's performance as the options ask for it, and the most samples it
// lasts at 40 kHz (all of them, in silence past its end, with --length).
struct Played {
    synth::Performance performance;
    std::int64_t most = 0;
};

Played performance_of(const Tone& tone, const RenderOptions& options, synth::Rules rules) {
    // Seconds become samples of the chip: a hold of 1.5 s at 40 kHz is 60000.
    const std::int64_t held = std::llround(options.hold * synth::chip_rate);
    // The last note of a phrase starts after all the others have been held, so the default limit
    // grows by that: three notes held 0.5 s give 10 + 1 = 11 s.
    const double phrase_seconds = options.in_turn ? options.hold * double(options.notes.size() - 1) : 0;
    const std::int64_t most = std::llround(options.length.value_or(died_away_seconds + phrase_seconds) * synth::chip_rate);
    std::vector<synth::Key> keys;
    for (int note : options.notes) {
        // keys.size() is the place of the note being added. Held 20000 samples each, a phrase's
        // notes go down at 0, 20000 and 40000, each as the one before is let go; a chord's all go
        // down at 0.
        const std::int64_t down = options.in_turn ? held * static_cast<std::int64_t>(keys.size()) : 0;
        keys.push_back({note, options.velocity, down, down + held});
    }
    return {synth::Performance(tone, std::move(keys), {options.tune, rules}), most};
}

Sound sound_of(const Tone& tone, const RenderOptions& options, synth::Rules rules) {
    Played played = performance_of(tone, options, rules);
    std::vector<std::int16_t> samples = synth::render_all(played.performance, played.most);
    // A tone may die away before the length asked for; zeros fill the file up to exactly that
    // length. Without --length it ends where the rendering did.
    if (options.length) samples.resize(static_cast<std::size_t>(played.most), 0);
    const auto chip_samples = static_cast<std::int64_t>(samples.size());
    // The length is taken from the samples before resampling, and clipped() is read once the
    // rendering has run.
    return {synth::resampled(samples, synth::chip_rate, options.rate), chip_samples, played.performance.clipped()};
}

// What a run says once, after its records: those that played a hidden end by
// the CZ-101's rules, and those that clipped.
void say_once(std::ostream& err, const std::string& verb, const std::vector<RecordIndex>& hidden_ends,
              const std::vector<RecordIndex>& clipped, std::int64_t clipped_samples) {
    // Both lists hold only records that were written or played, and an empty list says nothing.
    if (!hidden_ends.empty())
        err << wrapped("czlib " + verb + ": " + record_list(hidden_ends) +
                       " played by the CZ-101 family's rules with an end byte whose high nibble is set (a CZ-1 velocity): "
                       "as on a CZ-101, that envelope never meets its end step; it holds step 8 until key-off");
    if (!clipped.empty())
        err << wrapped("czlib " + verb + ": " + record_list(clipped) + " clipped where the voices summed past 16 bits (" +
                       count_of(static_cast<std::uint64_t>(clipped_samples), "sample") + "), as the instrument's output clips");
}

std::string seconds_text(std::int64_t chip_samples) {
    char seconds[32];
    // Divides by the chip's rate, so it must be given a count from before resampling: 60000 gives
    // "1.50 s", whatever the file's rate.
    std::snprintf(seconds, sizeof seconds, "%.2f s", double(chip_samples) / synth::chip_rate);
    return seconds;
}

}  // namespace

std::string audio_device(std::string_view device) {
    // Only an empty name is refused here; play_verb hands the name on to open_sound, where a
    // SoundError turns into its own message.
    if (device.empty()) throw UsageError("--audio needs the name of an ALSA PCM, such as default or hw:0,0");
    return std::string(device);
}

// Takes one option at a time into `options`, so one given twice keeps its last value. Values are
// checked as they come, before a verb reads a record.
void take_render_option(RenderOptions& options, std::string_view option, std::string_view value) {
    if (option == "output") {
        if (value.empty()) throw UsageError("-o needs a file, a directory or -");
        options.output = std::string(value);
    } else if (option == "note") {
        options.notes = {note_value(option, value)};
        // Needed when --phrase came earlier: --note, --chord and --phrase replace one another,
        // notes and manner both.
        options.in_turn = false;
    } else if (option == "chord" || option == "phrase") {
        options.in_turn = option == "phrase";
        options.notes.clear();
        // The <= lets an empty piece through to note_value, which refuses it: "60," gives "60" and
        // then "" at from = 3. In "60,64" the second find gives npos, which min turns into the
        // size, 5, so the loop ends with from = 6.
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
        // The least length, 0.001 s, is 40 samples at the chip's rate, so a file with --length is
        // not empty.
        options.length = decimal(option, value, 0.001, longest_seconds);
    } else if (option == "tune") {
        options.tune = decimal(option, value, 400, 480);
    } else {
        // Whatever name is left is taken as the rate, so a new option needs its own branch before
        // this one.
        options.rate = whole(option, value, 8000, 192000);
    }
}

// Works in three passes: check everything and name the files, render on the workers, then report
// from this thread. A refusal in the first pass comes before any file is written.
int render_verb(const RenderOptions& options, const Arguments& operands, VerbSurroundings& surroundings) {
    if (operands.size() != 1) throw UsageError(operands.empty() ? "name the record or the range to render" : "too many arguments");
    const auto [first, last] = record_span(operands[0]);
    const bool single = first == last;
    const std::string output = options.output.value_or(".");
    // "-" is standard output even if a directory bears that name.
    const bool into_directory = output != "-" && is_directory(output);
    if (!single && !into_directory)
        throw UsageError("a range is written a file a record: give -o an existing directory, not '" + output + "'");

    const synth::Rules rules = rules_of(surroundings.instrument);
    std::uint64_t emptied = 0;
    const std::vector<std::pair<RecordIndex, Tone>> tones = selected_tones(first, last, options, surroundings.instrument, emptied);

    std::vector<Rendering> renderings;
    for (const auto& [record, tone] : tones) {
        const std::string name = file_name(record, tone, last);
        // Three cases: a file or "-" is the target itself, a directory given with -o goes before
        // the name, and with no -o the bare name lands in the current directory.
        renderings.push_back({record, tone, !into_directory ? output : options.output ? output + "/" + name : name});
        // Done here and not in the workers, so that one refused target stops the run before the
        // first file.
        refuse_own_file(renderings.back().target);
    }
    // Each file is flushed to the disk before the next is begun on its worker:
    // a few workers let the flushes overlap.
    const auto render_one = [&](Rendering& rendering) {
        const Sound sound = sound_of(rendering.tone, options, rules);
        rendering.samples = sound.chip_samples;
        rendering.clipped = sound.clipped;
        write_output(rendering.target, synth::wav_file(sound.samples, options.rate));
    };
    // Returns once all the workers are done; failures wait in their renderings.
    each_on_workers(renderings, render_one);

    std::vector<RecordIndex> clipped, hidden_ends;
    std::int64_t clipped_samples = 0;
    // The first in record order, whichever failed first in time; it is thrown once the files that
    // were written have been reported.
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
        // Only the CZ-101's rules read the high nibble as part of the end, so other instruments
        // have nothing to report.
        if (rules == synth::Rules::cz101 && hides_an_end(rendering.tone)) hidden_ends.push_back(rendering.record);
        out << wrapped("Record " + std::to_string(rendering.record.number()) + " (" + printable_name(rendering.tone) +
                       "): " + seconds_text(rendering.samples) + " at " + std::to_string(options.rate) + " Hz written to " +
                       output_name(rendering.target) + ".");
    }
    say_once(surroundings.err(), "render", hidden_ends, clipped, clipped_samples);
    if (emptied) out << wrapped(count_of(emptied, "emptied slot") + " left out.");
    if (first_failure) std::rethrow_exception(first_failure);  // what was written is said above
    return exit_status::done;
}

}  // namespace czlib::verbs

namespace czlib::verbs {

int play_verb(const PlayOptions& options, const Arguments& operands, VerbSurroundings& surroundings) {
    if (operands.size() != 1) throw UsageError(operands.empty() ? "name the record or the range to play" : "too many arguments");
    const auto [first, last] = record_span(operands[0]);
    const synth::Rules rules = rules_of(surroundings.instrument);
    std::uint64_t emptied = 0;
    // The records are checked before the sound device is opened, so a bad range does not touch it.
    const std::vector<std::pair<RecordIndex, Tone>> tones = selected_tones(first, last, options.sound, surroundings.instrument, emptied);
    std::unique_ptr<SoundOutput> output;
    try {
        // Opened once for the whole range: all records share one output and one rate.
        output = surroundings.open_sound(options.audio, options.sound.rate);
    } catch (const SoundError& failure) {
        throw Error(std::string(failure.what()) + "; czlib render writes a WAV file instead");
    }
    // A key stops the sound at once; a signal too, and then ends czlib as it would have.
    std::unique_ptr<KeySource> keys = surroundings.stop_keys();
    // Without a key source this stays false. The read_key after the loop uses `keys` directly, so
    // it counts on a stop having come from here.
    const std::function<bool()> stopped = [&] { return keys && keys->key_waiting(); };
    std::vector<RecordIndex> clipped, hidden_ends;
    std::int64_t clipped_samples = 0;
    std::ostream& out = surroundings.out();
    bool played_out = true;
    for (const auto& [record, tone] : tones) {
        // Flushed so that the line shows while the record sounds; its end is written when the
        // sound is over.
        out << "Record " << record.number() << " (" << printable_name(tone) << ") on " << options.audio << ": " << std::flush;
        // Rendered block by block as it is heard, and resampled so.
        Played played = performance_of(tone, options.sound, rules);
        // Gives the chip samples played, or nothing when the sound was stopped.
        const std::optional<std::int64_t> chip_samples = play_in_blocks(
            played.performance, *output, {played.most, options.sound.length.has_value(), options.sound.rate}, stopped);
        played_out = chip_samples.has_value();
        // Read after a stop as well, so a record cut short still reports what clipped until then.
        const std::int64_t clipped_here = played.performance.clipped();
        out << (played_out ? seconds_text(*chip_samples) + "." : "stopped.") << "\n" << std::flush;
        if (clipped_here) {
            clipped.push_back(record);
            clipped_samples += clipped_here;
        }
        if (rules == synth::Rules::cz101 && hides_an_end(tone)) hidden_ends.push_back(record);
        // A stop ends the whole range, not just this record; the notes on what was played still
        // follow.
        if (!played_out) break;
    }
    if (!played_out) {
        keys->read_key();  // the key that stopped it is taken; a signal throws Interrupted
    } else {
        output->finish();
    }
    say_once(surroundings.err(), "play", hidden_ends, clipped, clipped_samples);
    if (emptied) out << wrapped(count_of(emptied, "emptied slot") + " left out.");
    return exit_status::done;
}

}  // namespace czlib::verbs
