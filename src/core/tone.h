#pragma once
// The pieces of data every subsystem shares: a tone record as the instrument
// sends it, the table of the names in its 64 memories, and an operation memory.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "core/printable.h"

namespace czlib {

inline constexpr std::size_t tone_size = 144;
inline constexpr std::size_t name_offset = 128;
inline constexpr std::size_t name_length = 16;
// What a name field says when a letter is typed into it full.
inline constexpr char full_name_text[] = "A name has at most 16 characters";
inline constexpr int memory_locations = 64;

// Bytes 0-127 the parameters, 128-143 the name (16 characters, no terminator).
using Tone = std::array<std::uint8_t, tone_size>;

// A CZ-1 operation memory: 20 bytes, kept as they travel.
inline constexpr std::size_t operation_memory_size = 20;
using OperationMemory = std::array<std::uint8_t, operation_memory_size>;

// Entry k, 16 characters, names memory location k + 1.
using NameTable = std::array<std::uint8_t, name_length * memory_locations>;

// Whether `name` (a name, or a whole name table) holds nothing but spaces,
// or the zero bytes of a table never filled.
inline bool is_blank_name(std::span<const std::uint8_t> name) {
    for (std::uint8_t c : name)
        if (c != ' ' && c != 0) return false;
    return true;
}

inline std::span<const std::uint8_t, name_length> tone_name(const Tone& tone) {
    return std::span<const std::uint8_t, name_length>(tone.data() + name_offset, name_length);
}

inline std::span<std::uint8_t, name_length> name_entry(NameTable& names, int location) {
    return std::span<std::uint8_t, name_length>(names.data() + location * name_length, name_length);
}

inline std::span<const std::uint8_t, name_length> name_entry(const NameTable& names, int location) {
    return std::span<const std::uint8_t, name_length>(names.data() + location * name_length, name_length);
}

// The instrument's own label of memory location `location` (0-63): A1 to H8,
// eight banks of eight.
inline std::string memory_label(int location) {
    return {static_cast<char>('A' + location / 8), static_cast<char>('1' + location % 8)};
}

// "memory 12 (B4)" for location 11: the number a person types and the label.
inline std::string memory_text(int location) {
    return "memory " + std::to_string(location + 1) + " (" + memory_label(location) + ")";
}

// A name for a line of text: bytes outside printable ASCII as '.', trailing
// spaces dropped.
inline std::string printable_name(std::span<const std::uint8_t, name_length> name) {
    std::string text;
    for (std::uint8_t byte : name) text += is_printable(byte) ? static_cast<char>(byte) : '.';
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

inline std::string printable_name(const Tone& tone) { return printable_name(tone_name(tone)); }

}  // namespace czlib
