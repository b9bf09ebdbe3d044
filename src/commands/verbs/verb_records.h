#pragma once
// The records of the patch bank as the verbs read them.

#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/cz_models.h"
#include "core/models.h"
#include "core/numbering.h"
#include "core/tone.h"

namespace czlib::verbs {

// The record to send, show or compare; throws Error when the file holds no
// such record or only an emptied slot there.
Tone stored_tone(RecordIndex record);

// The first record of the next whole bank after the first `records`
// records: where a memory image goes, emptied slots padding up to it.
RecordIndex next_bank_start(std::uint64_t records);

// The library's hash of the record's bytes.
struct ToneHash {
    std::size_t operator()(const Tone& tone) const {
        return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(tone.data()), tone.size()));
    }
};

// The records that hold each tone, by the first of them.
using RecordsByTone = std::unordered_map<Tone, RecordIndex, ToneHash>;

// Every one of `records` (the whole bank file) by its tone, to the first
// record that holds it: how tones already in the bank are recognised.
RecordsByTone records_by_tone(const std::vector<Tone>& records);

// The same for the tones of `wanted` only: the bank is gone through once and
// nothing is kept of the records that are none of them.
RecordsByTone records_by_tone(const std::vector<Tone>& records, const std::vector<Tone>& wanted);

// What a tone plays by: its 128 parameter bytes, the name left out.
using Sound = cz::Cz101Tone;
Sound sound_of(const Tone& tone);

struct SoundHash {
    std::size_t operator()(const Sound& sound) const {
        return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(sound.data()), sound.size()));
    }
};

// The first record that plays each sound.
using RecordsBySound = std::unordered_map<Sound, RecordIndex, SoundHash>;

// The first of `records` that plays each of the sounds of `wanted`; emptied
// slots play nothing and are left out.
RecordsBySound records_by_sound(const std::vector<Tone>& records, const std::vector<Tone>& wanted);

// Records of the bank that play the same. An exact group holds the same 128
// bytes; a same-sound group differs only in bytes the instrument does not
// play (params/played.h), and may hold exact copies among its records.
struct DuplicateGroup {
    bool exact = true;
    std::vector<RecordIndex> records;  // in order, two or more
};

// Every such group of `records` (the whole bank file; emptied slots left
// out), ordered by its first record: for each sound one group, exact when
// all its records hold the same 128 bytes. One sort: n log n.
std::vector<DuplicateGroup> duplicate_groups(const std::vector<Tone>& records);

}  // namespace czlib::verbs
