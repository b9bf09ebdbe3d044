#include "store/channel_file.h"

#include <string>
#include <vector>

#include "core/errors.h"
#include "platform/files/files.h"

namespace czlib {

namespace {
constexpr std::uint8_t dos_end_of_file = 0x1A;  // Ctrl-Z ends a DOS text file
}

std::optional<std::int16_t> read_channel() {
    std::vector<std::uint8_t> bytes;
    try {
        bytes = read_at(channel_file, 0, 2);
    } catch (const FileError&) {
        return std::nullopt;  // unreadable counts as missing: the default channel serves
    }
    if (bytes.empty() || bytes[0] == dos_end_of_file) return std::nullopt;
    // Text mode reads CR LF as one line end, code 10.
    if (bytes[0] == '\r' && bytes.size() > 1 && bytes[1] == '\n') return '\n';
    return bytes[0];
}

void write_channel(const CollectionWriter& writer, std::int16_t index) {
    auto byte = static_cast<std::uint8_t>(index);
    // Text mode writes a line end as CR LF.
    std::vector<std::uint8_t> text = byte == '\n' ? std::vector<std::uint8_t>{'\r', '\n'} : std::vector<std::uint8_t>{byte};
    writer.replace(own::channel, text);
}

std::int16_t stored_channel_or_default() {
    std::optional<std::int16_t> index = read_channel();
    return index && *index <= 15 ? *index : 0;
}

}  // namespace czlib
