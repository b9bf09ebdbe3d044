#include "store/raw_dump.h"

#include <algorithm>
#include <cctype>

#include "core/wire.h"
#include "core/cz_models.h"
#include "core/printable.h"
#include "store/library.h"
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

// The length of the UTF-8 sequence that begins with `lead` (2-4), or 0 for a
// byte that begins none; the bytes after it must be 0x80-0xBF.
std::size_t utf8_length(std::uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// Every byte a printable character, a tab, a line or page end; one or more
// DOS end-of-file marks (0x1A) may end it. No tone is: its detune sign byte
// alone is 0x00 or 0x01 as a panel writes it.
bool is_text(std::span<const std::uint8_t> file) {
    std::size_t end = file.size();
    while (end > 0 && file[end - 1] == 0x1A) --end;
    for (std::size_t at = 0; at < end;) {
        const std::uint8_t byte = file[at];
        if ((byte >= 0x20 && byte < 0x7F) || byte == '\t' || byte == '\n' || byte == '\r' || byte == '\f') {
            ++at;
            continue;
        }
        const std::size_t length = utf8_length(byte);
        if (length == 0 || at + length > end) return false;
        for (std::size_t next = 1; next < length; ++next)
            if ((file[at + next] & 0xC0) != 0x80) return false;
        at += length;
    }
    return end > 0;
}

bool is_library_file(std::span<const std::uint8_t> file, std::string_view name) {
    const std::size_t dot = name.find_last_of('.');
    const bool named_so = dot != std::string_view::npos && name.size() - dot == 4 &&
                          std::equal(name.begin() + static_cast<std::ptrdiff_t>(dot), name.end(), ".LIB",
                                     [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; });
    if (!named_so || file.empty() || file.size() % library_size != 0) return false;
    // Each entry's high byte is that of a record number 0-32767: no sign bit.
    for (std::size_t at = 1; at < file.size(); at += 2)
        if (file[at] & 0x80) return false;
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

FileKind kind_of_file(std::span<const std::uint8_t> file, std::string_view name) {
    if (file.empty()) return FileKind::empty;
    if (file[0] == cz::sysex_start) return FileKind::messages;
    if (is_standard_midi_file(file)) return FileKind::midi_file;
    if (is_text(file)) return FileKind::text;
    if (is_library_file(file, name)) return FileKind::library;
    if (raw_dump_shape(file)) return FileKind::raw_dump;
    return FileKind::unknown;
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
