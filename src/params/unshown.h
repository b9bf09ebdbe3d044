#pragma once
// The bits of a tone no item shows, named in words: the companions the
// instrument writes with a value, the fall flags it recomputes, the line-1
// mute bit, the bits no panel uses, and any other difference no item's
// reading tells apart. diff lists them beside the items; set names those it
// changed beyond the items it lists.

#include <cstddef>
#include <string>
#include <vector>

#include "core/tone.h"

namespace czlib {

enum class UnshownKind { fall_flags, companion, mute_bit, unused, unseen };

// Bits of one kind, of one owner, that differ between two tones.
struct UnshownChange {
    UnshownKind kind;
    std::string owner;               // the script name they belong to: "dca1" (an envelope), "vibrato.rate"; or empty
    std::vector<int> steps;          // the steps, for fall flags
    std::vector<std::size_t> bytes;  // in order
    bool played = true;              // false: the instrument plays none of them (params/played.h)
};

// Every such difference between `a` and `b`, by its first byte: the fall
// flags of an envelope in one change (those played and those not apart),
// each companion, the mute bit, the unused bits of each byte, and each other
// byte whose difference no item shows.
std::vector<UnshownChange> unshown_changes(const Tone& a, const Tone& b);

// The change in words: "fall flags of steps 3, 4, 5", "fall flag of step 8",
// "companion", "line 1 mute bit", "bits no panel uses", "a value no item tells apart".
std::string unshown_text(const UnshownChange& change);

}  // namespace czlib
