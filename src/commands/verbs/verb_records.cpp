#include "commands/verbs/verb_records.h"

#include <algorithm>
#include <unordered_set>

#include "commands/pickers.h"
#include "commands/verbs/verb_text.h"
#include "core/errors.h"
#include "store/patch_bank.h"

namespace czlib::verbs {

Tone stored_tone(RecordIndex record) {
    std::uint64_t count = record_count();
    const std::string number = std::to_string(record.number());
    if (static_cast<std::uint64_t>(record.number()) > count)
        throw Error("there is no record " + number + ": " + patch_file + " holds " + count_of(count, "record"));
    Tone tone = read_patch(record).value_or(Tone{});
    refuse_emptied_slot(record, tone);
    return tone;
}

RecordIndex next_bank_start(std::uint64_t records) {
    return RecordIndex((records + records_per_bank - 1) / records_per_bank * records_per_bank);
}

RecordsByTone records_by_tone(const std::vector<Tone>& records) {
    RecordsByTone by_tone;
    by_tone.reserve(records.size());
    for (std::size_t index = 0; index < records.size(); ++index) by_tone.emplace(records[index], RecordIndex(index));
    return by_tone;
}

RecordsByTone records_by_tone(const std::vector<Tone>& records, const std::vector<Tone>& wanted) {
    const std::unordered_set<Tone, ToneHash> looked_for(wanted.begin(), wanted.end());
    RecordsByTone first;
    first.reserve(looked_for.size());
    for (std::size_t index = 0; index < records.size(); ++index)
        if (looked_for.contains(records[index])) first.emplace(records[index], RecordIndex(index));  // keeps the first
    return first;
}

Sound sound_of(const Tone& tone) {
    Sound sound{};
    std::copy_n(tone.begin(), sound.size(), sound.begin());
    return sound;
}

RecordsBySound records_by_sound(const std::vector<Tone>& records, const std::vector<Tone>& wanted) {
    std::unordered_set<Sound, SoundHash> looked_for;
    for (const Tone& tone : wanted) looked_for.insert(sound_of(tone));
    RecordsBySound first;
    first.reserve(looked_for.size());
    for (std::size_t index = 0; index < records.size(); ++index) {
        if (is_emptied_slot(records[index])) continue;
        Sound sound = sound_of(records[index]);
        if (looked_for.contains(sound)) first.emplace(sound, RecordIndex(index));  // keeps the first
    }
    return first;
}

}  // namespace czlib::verbs
