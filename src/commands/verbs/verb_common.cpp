#include "commands/verbs/verb_common.h"

#include <algorithm>
#include <charconv>

#include "store/patch_bank.h"

namespace czlib::verbs {

Call split_call(const Arguments& arguments, std::span<const VerbOption> table) {
    Call call;
    bool options_end = false;
    for (const std::string& argument : arguments) {
        if (options_end || argument == "-" || !argument.starts_with("-")) {
            call.operands.push_back(argument);
            continue;
        }
        if (argument == "--") {
            options_end = true;
            continue;
        }
        const std::size_t equals = argument.find('=');
        const bool long_form = argument.starts_with("--");  // verbs take no short options
        const std::string name = argument.substr(2, equals == std::string::npos ? equals : equals - 2);
        auto option = std::find_if(table.begin(), table.end(), [&](const VerbOption& o) { return long_form && o.name == name; });
        if (option == table.end()) throw UsageError("unknown option '" + argument.substr(0, equals) + "'");
        if (option->takes_value && equals == std::string::npos) throw UsageError("option '--" + name + "' needs a value");
        if (!option->takes_value && equals != std::string::npos) throw UsageError("option '--" + name + "' takes no value");
        call.options[name] = equals == std::string::npos ? "" : argument.substr(equals + 1);
    }
    return call;
}

std::optional<std::int32_t> positive_number(std::string_view text) {
    std::int32_t number = 0;
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (failure != std::errc() || end != text.data() + text.size() || number < 1) return std::nullopt;
    return number;
}

std::optional<std::int32_t> prefixed_number(std::string_view text, std::string_view prefix) {
    if (!text.starts_with(prefix)) return std::nullopt;
    return positive_number(text.substr(prefix.size()));
}

std::string count_of(std::uint64_t count, std::string_view thing, std::string_view plural) {
    if (count == 1) return "1 " + std::string(thing);
    return std::to_string(count) + " " + (plural.empty() ? std::string(thing) + "s" : std::string(plural));
}

std::string record_column(std::uint64_t number) {
    std::string text = std::to_string(number);
    return std::string(text.size() < 5 ? 5 - text.size() : 0, ' ') + text;
}

Tone stored_tone(std::int32_t record) {
    std::uint64_t count = record_count();
    if (static_cast<std::uint64_t>(record) > count)
        throw Error("there is no record " + std::to_string(record) + ": " + patch_file + " holds " + count_of(count, "record"));
    Tone tone = read_patch(record - 1).value_or(Tone{});
    if (is_emptied_slot(tone)) throw Error("record " + std::to_string(record) + " is an emptied slot, no tone to send");
    return tone;
}

std::uint64_t next_bank_start(std::uint64_t records) {
    return (records + records_per_bank - 1) / records_per_bank * records_per_bank;
}

void check_room_for(std::uint64_t records) {
    if (records > static_cast<std::uint64_t>(most_records_offered))
        throw Error(std::string(patch_file) + " would grow to " + std::to_string(records) +
                    " records, past 32767, the last record number a library can hold; nothing was changed");
}

void store_records(std::uint64_t first, const std::vector<Tone>& tones) {
    backup_patches();
    try {
        for (std::size_t i = 0; i < tones.size(); ++i) write_patch(static_cast<std::int32_t>(first + i), tones[i]);
    } catch (const FileError& failure) {
        throw Error(std::string(failure.what()) + "; " + patch_backup_file + " holds the bank as it was before");
    }
}

}  // namespace czlib::verbs
