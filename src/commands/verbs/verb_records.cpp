#include "commands/verbs/verb_records.h"

#include "commands/verbs/verb_text.h"
#include "core/errors.h"
#include "store/patch_bank.h"

namespace czlib::verbs {

Tone stored_tone(std::int32_t record) {
    std::uint64_t count = record_count();
    if (static_cast<std::uint64_t>(record) > count)
        throw Error("there is no record " + std::to_string(record) + ": " + patch_file + " holds " + count_of(count, "record"));
    Tone tone = read_patch(RecordIndex::from_number(record)).value_or(Tone{});
    if (is_emptied_slot(tone)) throw Error("record " + std::to_string(record) + " is an emptied slot: it holds no tone");
    return tone;
}

std::uint64_t next_bank_start(std::uint64_t records) {
    return (records + records_per_bank - 1) / records_per_bank * records_per_bank;
}

std::unordered_map<Tone, std::uint64_t, ToneHash> records_by_tone(const std::vector<Tone>& records) {
    std::unordered_map<Tone, std::uint64_t, ToneHash> by_tone;
    by_tone.reserve(records.size());
    for (std::size_t index = 0; index < records.size(); ++index) by_tone.emplace(records[index], index + 1);
    return by_tone;
}

std::unordered_map<Tone, std::uint64_t, ToneHash> records_by_tone(const std::vector<Tone>& records,
                                                                  const std::vector<Tone>& wanted) {
    std::unordered_map<Tone, std::uint64_t, ToneHash> first_number;
    first_number.reserve(wanted.size());
    for (const Tone& tone : wanted) first_number.emplace(tone, 0);
    for (std::size_t index = 0; index < records.size(); ++index)
        if (auto found = first_number.find(records[index]); found != first_number.end() && found->second == 0)
            found->second = index + 1;
    std::erase_if(first_number, [](const auto& entry) { return entry.second == 0; });
    return first_number;
}

}  // namespace czlib::verbs
