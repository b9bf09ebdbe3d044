#include "store/raw_dump.h"

#include <algorithm>

#include "core/wire.h"
#include "core/cz_models.h"
#include "core/printable.h"
#include "store/smf.h"

namespace czlib {

namespace {

bool names_are_printable(std::span<const std::uint8_t> file) {
    for (std::size_t at = 0; at < file.size(); at += tone_size) {
        auto name = file.subspan(at + name_offset, name_length);
        if (!std::all_of(name.begin(), name.end(), [](std::uint8_t c) { return is_printable(c); })) return false;
    }
    return true;
}

}  // namespace

std::optional<RawDumpShape> raw_dump_shape(std::span<const std::uint8_t> file) {
    if (file.empty()) return std::nullopt;
    const bool tones = file.size() % cz::cz101_tone_size == 0, records = file.size() % tone_size == 0;
    if (records && (!tones || names_are_printable(file))) return RawDumpShape{file.size() / tone_size, tone_size};
    if (tones) return RawDumpShape{file.size() / cz::cz101_tone_size, cz::cz101_tone_size};
    return std::nullopt;
}

std::optional<RawDumpShape> looks_like_raw_dump(std::span<const std::uint8_t> file) {
    if (file.empty() || file[0] == cz::sysex_start || is_standard_midi_file(file)) return std::nullopt;
    return raw_dump_shape(file);
}

std::optional<std::vector<SyxTone>> read_raw_dump(std::span<const std::uint8_t> file) {
    std::optional<RawDumpShape> shape = raw_dump_shape(file);
    if (!shape) return std::nullopt;
    std::vector<SyxTone> tones;
    tones.reserve(shape->tones);
    for (std::size_t at = 0; at < file.size(); at += shape->record_size) {
        SyxTone tone;
        tone.offset = at;
        tone.named = shape->record_size == tone_size;
        std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(at), shape->record_size, tone.tone.begin());
        tones.push_back(tone);
    }
    return tones;
}

}  // namespace czlib
