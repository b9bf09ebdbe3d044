#pragma once
// Raw dumps: whole tones one after another with no messages around them, as
// a ROM or memory dump keeps them, either 128-byte tones (no name) or
// 144-byte records (the patch bank's own form, name included).
//
// The length tells the form: divisible by 128 and not by 144, tones; by 144
// and not by 128, records. A length divisible by both (a multiple of 1,152)
// is read as records when every 16-byte name is printable ASCII, as tones
// otherwise.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "store/syx.h"

namespace czlib {

// How many tones `file` holds as a raw dump, and of which size; nothing
// when it is empty or its length fits neither form.
struct RawDumpShape {
    std::size_t tones = 0;
    std::size_t record_size = 0;  // 128 or 144
};
std::optional<RawDumpShape> raw_dump_shape(std::span<const std::uint8_t> file);

// Whether `file` is rather a raw dump than messages: no F0 at its start, no
// MIDI file header, and a length of whole tones.
std::optional<RawDumpShape> looks_like_raw_dump(std::span<const std::uint8_t> file);

// The tones of a raw dump in their order, at the offsets they begin;
// 128-byte tones come without a name. Nothing when the shape fits neither form.
std::optional<std::vector<SyxTone>> read_raw_dump(std::span<const std::uint8_t> file);

}  // namespace czlib
