#pragma once
// Inside the program a memory of the instrument and a record of the patch
// bank are indexes from 0, carried in these types so that one cannot be taken
// for the other or for a number a person sees. The numbers from 1 are made
// only where people read or type them (prompts, screens, the command line,
// reports), with number() and from_number(). A MIDI channel is the same: an
// index 0-15 inside (a message's channel nibble, the code CZMIDICH.DAT
// holds), a number 1-16 outside, typed and said in one way everywhere.

#include <compare>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace czlib {

template <class Tag, class Value>
class Index {
public:
    constexpr explicit Index(std::integral auto index) : index_(static_cast<Value>(index)) {}
    // The index of what a person calls `number`.
    static constexpr Index from_number(std::integral auto number) { return Index(static_cast<Value>(number) - 1); }

    constexpr Value index() const { return index_; }
    constexpr Value number() const { return index_ + 1; }

    // The one `count` places further on.
    constexpr Index operator+(std::integral auto count) const { return Index(index_ + static_cast<Value>(count)); }
    // How many places `earlier` is before this one.
    constexpr Value operator-(const Index& earlier) const { return index_ - earlier.index_; }
    constexpr auto operator<=>(const Index&) const = default;

private:
    Value index_;
};

// Memory location 0-63 of the instrument: memory 1-64, labelled A1-H8.
using MemoryIndex = Index<struct MemoryTag, int>;

// A record of CZPATCH.DAT: record number index + 1. Signed, so that an index
// before the first (a library entry of 0 taken as a record) is still said.
using RecordIndex = Index<struct RecordTag, std::int64_t>;

// A MIDI channel: the one czlib addresses the instrument on, or the one an
// answer came on. What a person types or a file stores becomes one only
// through of_text and of_index, which refuse what names no channel.
class Channel {
public:
    constexpr Channel() = default;  // channel 1
    // `index` 0-15, as a message's channel nibble holds it.
    constexpr explicit Channel(std::integral auto index) : index_(static_cast<std::int16_t>(index)) {}

    // The channel of a stored code, or nothing when the code is no index 0-15.
    static constexpr std::optional<Channel> of_index(int index) {
        if (index < 0 || index >= count) return std::nullopt;
        return Channel(index);
    }
    // The channel numbered `number`, or nothing when it is no number 1-16.
    static constexpr std::optional<Channel> of_number(int number) { return of_index(number - 1); }
    // The channel a person typed: a whole number 1-16 in decimal digits and
    // nothing else, leading zeros allowed ("011" is channel 11); nothing for
    // any other text (" 5", "+3", "5x", "0", "17").
    static std::optional<Channel> of_text(std::string_view text);

    constexpr std::int16_t index() const { return index_; }
    constexpr std::int16_t number() const { return static_cast<std::int16_t>(index_ + 1); }
    constexpr auto operator<=>(const Channel&) const = default;

    static constexpr int count = 16;

private:
    std::int16_t index_ = 0;
};

// "on MIDI channel 11": where a report says the channel the instrument is addressed on.
std::string on_channel_text(Channel channel);

// Why `typed` is no channel: "the MIDI channel must be a whole number from 1 to 16, not '0'".
std::string channel_refusal(std::string_view typed);

}  // namespace czlib
