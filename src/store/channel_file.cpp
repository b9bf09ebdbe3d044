#include "store/channel_file.h"

#include <vector>

#include "platform/files/files.h"

namespace czlib {

namespace {
constexpr std::uint8_t dos_end_of_file = 0x1A;  // Ctrl-Z ends a DOS text file
}

std::optional<Channel> read_channel() {
    const std::vector<std::uint8_t> bytes = read_at(channel_file, 0, 2);
    if (bytes.empty() || bytes[0] == dos_end_of_file) return std::nullopt;
    // Text mode reads CR LF as one line end, code 10.
    const bool line_end = bytes[0] == '\r' && bytes.size() > 1 && bytes[1] == '\n';
    return Channel::of_index(line_end ? '\n' : bytes[0]);
}

void write_channel(const CollectionWriter& writer, Channel channel) {
    auto byte = static_cast<std::uint8_t>(channel.index());
    // Text mode writes a line end as CR LF.
    std::vector<std::uint8_t> text = byte == '\n' ? std::vector<std::uint8_t>{'\r', '\n'} : std::vector<std::uint8_t>{byte};
    writer.replace(own::channel, text);
}

Channel stored_channel_or_default() { return read_channel().value_or(Channel()); }

}  // namespace czlib
