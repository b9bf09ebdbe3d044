#pragma once
// Inside the program a memory of the instrument and a record of the patch
// bank are indexes from 0, carried in these types so that one cannot be taken
// for the other or for a number a person sees. The numbers from 1 are made
// only where people read or type them (prompts, screens, the command line,
// reports), with number() and from_number().

#include <compare>
#include <concepts>
#include <cstdint>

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

}  // namespace czlib
