/*
 * Reads single records for the verbs and finds which records of a bank hold the same tone or
 * sound. stored_tone goes to the patch file itself; the look-ups and duplicate_groups work on a
 * vector the caller has read, where a record's position is its RecordIndex. The look-ups go
 * through that vector in ascending order and let emplace ignore a key already there, so the first
 * record wins. first_holding does this for whole tones and for sounds alike, while
 * duplicate_groups sorts, to bring the records of one sound together.
 */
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
    // Numbers run from 1, so with 5 records the number 5 still passes and 6 is refused.
    if (static_cast<std::uint64_t>(record.number()) > count)
        throw Error("there is no record " + number + ": " + patch_file + " holds " + count_of(count, "record"));
    Tone tone = read_patch(record).value_or(Tone{});
    refuse_emptied_slot(record, tone);
    return tone;
}

RecordIndex next_bank_start(std::uint64_t records) {
    // Rounds up to a whole bank: if a bank were 16 records, 17 would give (17 + 15) / 16 * 16 =
    // 32, while 16 stays 16 and 0 stays 0.
    return RecordIndex((records + records_per_bank - 1) / records_per_bank * records_per_bank);
}

RecordsByTone records_by_tone(const std::vector<Tone>& records) {
    RecordsByTone by_tone;
    by_tone.reserve(records.size());
    for (std::size_t index = 0; index < records.size(); ++index) by_tone.emplace(records[index], RecordIndex(index));
    return by_tone;
}

Sound sound_of(const Tone& tone) {
    Sound sound{};
    // The sound bytes lead the tone, so copying the first of them leaves out the name behind.
    std::copy_n(tone.begin(), sound.size(), sound.begin());
    return sound;
}

namespace {

// The first of `records` that holds each key of `wanted` (all 144 bytes, or
// the 128 of its sound), emptied slots left out when `skip_emptied`. The
// bank is gone through once, and hashed only as far as it must be: a few
// tones are compared with each record as it stands; as many tones as records
// or more index the records themselves, which finds the same first records.
template <class Key, class Hash>
std::unordered_map<Key, RecordIndex, Hash> first_holding(const std::vector<Tone>& records, const std::vector<Tone>& wanted,
                                                         Key (*key_of)(const Tone&), bool skip_emptied) {
    std::unordered_map<Key, RecordIndex, Hash> first;
    if (records.empty() || wanted.empty()) return first;
    auto left_out = [&](const Tone& record) { return skip_emptied && is_emptied_slot(record); };
    constexpr std::size_t few = 8;
    if (wanted.size() <= few) {
        std::vector<Key> keys;
        for (const Tone& tone : wanted) keys.push_back(key_of(tone));
        for (std::size_t index = 0; index < records.size(); ++index) {
            if (left_out(records[index])) continue;
            // No key is built or hashed for the record here; std::equal reads only as many of its
            // leading bytes as the key has.
            for (const Key& key : keys)
                if (std::equal(key.begin(), key.end(), records[index].begin())) {
                    first.emplace(key, RecordIndex(index));  // keeps the first
                    // A tone wanted twice stands in `keys` twice, but as the same key, so stopping
                    // at the first match loses nothing.
                    break;
                }
        }
    } else if (wanted.size() >= records.size()) {
        // This map may also hold keys that were not asked for; a look-up by a wanted key gives the
        // same answer.
        first.reserve(records.size());
        for (std::size_t index = 0; index < records.size(); ++index)
            if (!left_out(records[index])) first.emplace(key_of(records[index]), RecordIndex(index));
    } else {
        // Only keys in this set enter the map, so it cannot outgrow the distinct wanted keys, the
        // size reserved below.
        std::unordered_set<Key, Hash> looked_for;
        for (const Tone& tone : wanted) looked_for.insert(key_of(tone));
        first.reserve(looked_for.size());
        for (std::size_t index = 0; index < records.size(); ++index) {
            if (left_out(records[index])) continue;
            Key key = key_of(records[index]);
            if (looked_for.contains(key)) first.emplace(key, RecordIndex(index));
        }
    }
    return first;
}

// first_holding takes its key as a function, so the whole-tone look-up needs one that changes
// nothing.
Tone whole_tone(const Tone& tone) { return tone; }

}  // namespace

RecordsByTone records_by_tone(const std::vector<Tone>& records, const std::vector<Tone>& wanted) {
    // Emptied slots are matched like other records here.
    return first_holding<Tone, ToneHash>(records, wanted, whole_tone, false);
}

RecordsBySound records_by_sound(const std::vector<Tone>& records, const std::vector<Tone>& wanted) {
    return first_holding<Sound, SoundHash>(records, wanted, sound_of, true);
}

std::vector<DuplicateGroup> duplicate_groups(const std::vector<Tone>& records) {
    // The sort key beside the position it came from, which sorting would otherwise lose.
    struct Entry {
        cz::Cz101Tone played;
        std::uint32_t index;
    };
    std::vector<Entry> entries;
    entries.reserve(records.size());
    for (std::size_t index = 0; index < records.size(); ++index)
        if (!is_emptied_slot(records[index])) entries.push_back({played_bytes(records[index]), static_cast<std::uint32_t>(index)});
    // Equal played bytes end up side by side, and the index as second key keeps each group's
    // records ascending; the last sort relies on that when it takes front() as a group's first
    // record.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.played != b.played ? a.played < b.played : a.index < b.index;
    });
    std::vector<DuplicateGroup> groups;
    for (std::size_t first = 0; first < entries.size();) {
        std::size_t end = first + 1;
        while (end < entries.size() && entries[end].played == entries[first].played) ++end;
        // A run of one is a sound no other record plays, and makes no group.
        if (end - first > 1) {
            DuplicateGroup group;
            const Tone& head = records[entries[first].index];
            for (std::size_t at = first; at < end; ++at) {
                const Tone& tone = records[entries[at].index];
                // Comparing with the head alone is enough: records that all equal it equal one
                // another. One that differs makes the group inexact for good.
                group.exact = group.exact && std::equal(tone.begin(), tone.begin() + cz::cz101_tone_size, head.begin());
                group.records.push_back(RecordIndex(entries[at].index));
            }
            groups.push_back(std::move(group));
        }
        first = end;
    }
    // Until here the groups stand in the order of their bytes. No record is in two groups, so no
    // two fronts tie.
    std::sort(groups.begin(), groups.end(),
              [](const DuplicateGroup& a, const DuplicateGroup& b) { return a.records.front() < b.records.front(); });
    return groups;
}

}  // namespace czlib::verbs
