#include "commands/verbs/verb_records.h"

#include <algorithm>
#include <unordered_set>

#include "commands/pickers.h"
#include "commands/verbs/verb_text.h"
#include "core/errors.h"
#include "params/played.h"
#include "store/names_file.h"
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

std::vector<DuplicateGroup> duplicate_groups(const std::vector<Tone>& records) {
    struct Entry {
        cz::Cz101Tone played;
        std::uint32_t index;
    };
    std::vector<Entry> entries;
    entries.reserve(records.size());
    for (std::size_t index = 0; index < records.size(); ++index)
        if (!is_emptied_slot(records[index])) entries.push_back({played_bytes(records[index]), static_cast<std::uint32_t>(index)});
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.played != b.played ? a.played < b.played : a.index < b.index;
    });
    std::vector<DuplicateGroup> groups;
    for (std::size_t first = 0; first < entries.size();) {
        std::size_t end = first + 1;
        while (end < entries.size() && entries[end].played == entries[first].played) ++end;
        if (end - first > 1) {
            DuplicateGroup group;
            const Tone& head = records[entries[first].index];
            for (std::size_t at = first; at < end; ++at) {
                const Tone& tone = records[entries[at].index];
                group.exact = group.exact && std::equal(tone.begin(), tone.begin() + cz::cz101_tone_size, head.begin());
                group.records.push_back(RecordIndex(entries[at].index));
            }
            groups.push_back(std::move(group));
        }
        first = end;
    }
    std::sort(groups.begin(), groups.end(),
              [](const DuplicateGroup& a, const DuplicateGroup& b) { return a.records.front() < b.records.front(); });
    return groups;
}

}  // namespace czlib::verbs
