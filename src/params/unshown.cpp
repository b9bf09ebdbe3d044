/*
 * Finds the differences between two tones that the items do not show, in three passes over the
 * bytes before the name. The first checks a fixed table of places, the second the fall flag of
 * each envelope step, and the third tries the remaining bits byte by byte, asking compare whether
 * an item reads differently. The masks for the third pass are built from the same table and flags,
 * so bits handled earlier are not reported twice. The changes are sorted by first byte only at the
 * end.
 */
#include "params/unshown.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "params/byte_map.h"
#include "params/played.h"
#include "params/text.h"

namespace czlib {

namespace {

using namespace byte_map;

// A place of bits no item shows: a byte, the bits of it, what they are.
struct Place {
    // Must be below name_offset, the size of the mask array it indexes.
    std::size_t byte;
    std::uint8_t bits;
    UnshownKind kind;
    const char* owner;
};

// Every place but the fall flags, in byte order.
constexpr Place places[] = {
    {line_byte, 0xF0, UnshownKind::unused, ""},
    {vibrato_delay_byte + 1, 0xFF, UnshownKind::companion, "vibrato.delay"},
    {vibrato_delay_byte + 2, 0xFF, UnshownKind::companion, "vibrato.delay"},
    {vibrato_rate_byte + 1, 0xFF, UnshownKind::companion, "vibrato.rate"},
    {vibrato_rate_byte + 2, 0xFF, UnshownKind::companion, "vibrato.rate"},
    {vibrato_depth_byte + 1, 0xFF, UnshownKind::companion, "vibrato.depth"},
    {vibrato_depth_byte + 2, 0xFF, UnshownKind::companion, "vibrato.depth"},
    {wave_low_byte(1), mute_bit, UnshownKind::mute_bit, "mod1"},
    {wave_low_byte(1), 0x03, UnshownKind::unused, ""},
    {dca_key_follow_byte(1) + 1, 0xFF, UnshownKind::companion, "dca1.keyfollow"},
    {dcw_key_follow_byte(1) + 1, 0xFF, UnshownKind::companion, "dcw1.keyfollow"},
    {wave_low_byte(2), 0x3F, UnshownKind::unused, ""},  // the panel sets no modulation in line 2's
    {dca_key_follow_byte(2) + 1, 0xFF, UnshownKind::companion, "dca2.keyfollow"},
    {dcw_key_follow_byte(2) + 1, 0xFF, UnshownKind::companion, "dcw2.keyfollow"},
};

// `line` must be 1 or 2, and the columns rely on Module counting dco, dcw, dca from 0.
const char* envelope_name(int line, Module module) {
    static const char* const names[2][3] = {{"dco1", "dcw1", "dca1"}, {"dco2", "dcw2", "dca2"}};
    return names[line - 1][static_cast<int>(module)];
}

// The bits of `byte` no item shows: the places and the fall flags.
std::array<std::uint8_t, name_offset> unshown_masks() {
    std::array<std::uint8_t, name_offset> masks{};
    // OR-ed in, since a byte can have more than one place. A bit nobody claims stays 0 and is
    // treated as shown.
    for (const Place& place : places) masks[place.byte] |= place.bits;
    for (int line : {1, 2})
        for (Module module : {Module::dco, Module::dcw, Module::dca})
            for (int step = 1; step <= steps; ++step) masks[rate_byte(line, module, step)] |= fall_bit;
    return masks;
}

}  // namespace

std::vector<UnshownChange> unshown_changes(const Tone& a, const Tone& b) {
    std::vector<UnshownChange> changes;
    // Adds the byte to a change of the same kind, owner and `played`, or starts a new one, so both
    // vibrato.delay companions end up in one change. Unused bits are never merged. The returned
    // pointer is good only until the next push_back.
    auto join = [&](UnshownKind kind, const std::string& owner, std::size_t byte, bool played) {
        for (UnshownChange& change : changes)
            if (change.kind == kind && change.owner == owner && change.played == played && kind != UnshownKind::unused) {
                change.bytes.push_back(byte);
                return &change;
            }
        changes.push_back({kind, owner, {}, {byte}, played});
        return &changes.back();
    };
    for (const Place& place : places)
        if ((a[place.byte] ^ b[place.byte]) & place.bits) join(place.kind, place.owner, place.byte, true);
    for (int line : {1, 2})
        for (Module module : {Module::dco, Module::dcw, Module::dca})
            for (int step = 1; step <= steps; ++step) {
                const std::size_t at = rate_byte(line, module, step);
                if (((a[at] ^ b[at]) & fall_bit) == 0) continue;
                // A step before the end step of either tone counts as played. With end steps 3 and
                // 5, the flag of step 4 is played and that of step 5 is not, so one envelope can
                // yield two changes.
                const bool played = step < end_step(a, line, module) || step < end_step(b, line, module);
                join(UnshownKind::fall_flags, envelope_name(line, module), at, played)->steps.push_back(step);
            }
    // A byte whose other bits differ with every item reading alike.
    static const std::array<std::uint8_t, name_offset> masks = unshown_masks();
    for (std::size_t at = 0; at < name_offset; ++at) {
        const std::uint8_t shown = static_cast<std::uint8_t>(~masks[at]);
        // Skips bytes whose shown bits agree, which saves decoding every item twice in compare.
        if (((a[at] ^ b[at]) & shown) == 0) continue;
        Tone with_b = a;
        // Only the shown bits come from `b`, so claimed bits cannot affect the test. With a mask
        // of 0xF0, 0x12 in `a` and 0x35 in `b` give 0x15.
        with_b[at] = static_cast<std::uint8_t>((a[at] & masks[at]) | (b[at] & shown));
        if (compare(a, with_b).empty()) changes.push_back({UnshownKind::unseen, "", {}, {at}, true});
    }
    // front() is valid because each change is created with one byte. The stable sort keeps changes
    // that start at the same byte in the order they were found.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const UnshownChange& x, const UnshownChange& y) { return x.bytes.front() < y.bytes.front(); });
    return changes;
}

// The owner and the `played` mark are left out of the words; a caller that needs them takes them
// from the change.
std::string unshown_text(const UnshownChange& change) {
    switch (change.kind) {
    case UnshownKind::fall_flags: {
        std::string text = change.steps.size() == 1 ? "fall flag of step " : "fall flags of steps ";
        for (std::size_t i = 0; i < change.steps.size(); ++i) text += (i == 0 ? "" : ", ") + std::to_string(change.steps[i]);
        return text;
    }
    case UnshownKind::companion: return "companion";
    case UnshownKind::mute_bit: return "line 1 mute bit";
    case UnshownKind::unused: return "bits no panel uses";
    case UnshownKind::unseen: break;
    }
    return "a value no item tells apart";
}

}  // namespace czlib
