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
#include <string_view>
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

// What a file is, as its first bytes, its length and its name tell, before
// it is read for tones: only `messages` and `midi_file` are read for tone
// messages, and `unknown` (messages may follow bytes of something else);
// only `raw_dump` is taken by import --raw.
enum class FileKind : std::uint8_t {
    empty,
    messages,   // it begins with F0
    midi_file,  // it begins with "MThd"
    text,       // printable ASCII or UTF-8, tabs, line and page ends, a DOS end-of-file mark at its end
    library,    // named *.LIB, whole 128-byte libraries of record numbers 0-32767, as CZPATCH.LIB
    raw_dump,   // none of those, and a length of whole tones (raw_dump_shape)
    unknown,
};
FileKind kind_of_file(std::span<const std::uint8_t> file, std::string_view name);

// The tones of a raw dump in their order, at the offsets they begin;
// 128-byte tones come without a name. Nothing when the shape fits neither form.
std::optional<std::vector<SyxTone>> read_raw_dump(std::span<const std::uint8_t> file);

}  // namespace czlib
