#pragma once
// The nibble bytes a message carries for some bytes, for tests that say what
// crossed the wire.

#include <cstdint>
#include <span>
#include <vector>

#include "core/wire.h"

namespace czlib::testing {

inline std::vector<std::uint8_t> nibbles_of(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> nibbles;
    cz::append_nibbles(nibbles, bytes);
    return nibbles;
}

}  // namespace czlib::testing
