/*
 * Walks a name from left to right and copies what a terminal may print, escaping the rest.
 * Printable ASCII passes at once, a byte from 0x80 passes only as part of a complete UTF-8
 * character, and what remains is escaped one byte at a time.
 */
#include "core/shown_name.h"

#include <cstdint>

#include "core/printable.h"

namespace czlib {

namespace {

// How many bytes the UTF-8 character at the start of `bytes` takes, or 0 when
// it is no well-formed character a terminal prints (C1 controls included).
std::size_t utf8_character_length(std::string_view bytes) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    const std::uint8_t lead = byte(0);
    std::size_t length = 0;
    std::uint32_t code = 0;
    // 0x80 to 0xBF can only continue a character, 0xC0 and 0xC1 could only begin an overlong one,
    // and leads above 0xF4 would pass U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    if (bytes.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: C3 A9 gives 0x03 << 6 | 0x29, which is 0xE9.
        code = code << 6 | (byte(i) & 0x3Fu);
    }
    // Indexed by length, the smallest code that needs that many bytes: E0 80 80 decodes to 0,
    // below 0x800, and is refused.
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;  // overlong, surrogate
    if (code < 0xA0) return 0;  // C1 controls
    return length;
}

}  // namespace

std::string shown_name(std::string_view name) {
    std::string shown;
    shown.reserve(name.size());
    for (std::size_t at = 0; at < name.size();) {
        const auto byte = static_cast<std::uint8_t>(name[at]);
        if (is_printable(byte) && byte != '\\') {
            shown += name[at++];
            continue;
        }
        if (byte >= 0x80) {
            if (std::size_t length = utf8_character_length(name.substr(at))) {
                shown.append(name.substr(at, length));
                at += length;
                continue;
            }
        }
        // One byte is consumed even when a longer sequence failed, so the next is judged afresh:
        // E2 before an 'A' gives \342A, and the C1 control C2 85 gives \302\205.
        ++at;
        shown += '\\';
        switch (byte) {
            case '\\': shown += '\\'; break;
            case '\a': shown += 'a'; break;
            case '\b': shown += 'b'; break;
            case '\t': shown += 't'; break;
            case '\n': shown += 'n'; break;
            case '\v': shown += 'v'; break;
            case '\f': shown += 'f'; break;
            case '\r': shown += 'r'; break;
            default:
                // Three digits in each case keep a digit that follows in the name apart from the
                // escape: 0x1B gives \033.
                shown += static_cast<char>('0' + (byte >> 6));
                shown += static_cast<char>('0' + (byte >> 3 & 7));
                shown += static_cast<char>('0' + (byte & 7));
        }
    }
    return shown;
}

}  // namespace czlib
