#pragma once
// What the host sent the instrument, message by message: the code and the
// location pp of each, for tests that say what crossed the wire.

#include <cstdint>
#include <span>
#include <vector>

#include "core/message_reader.h"
#include "core/wire.h"

namespace czlib::testing {

struct HostMessage {
    std::uint8_t code = 0;
    std::uint8_t location = 0;
    bool operator==(const HostMessage&) const = default;
};

// The messages of the family among `sent` (the bytes the host wrote, as the
// simulated interface records them), in order; the host's lone closing F7s
// belong to none and are passed over.
inline std::vector<HostMessage> host_messages(std::span<const std::uint8_t> sent) {
    std::vector<HostMessage> messages;
    MessageReader reader;
    for (std::uint8_t byte : sent) {
        if (reader.push(byte) != MessageReader::Event::message) continue;
        std::span<const std::uint8_t> data = reader.data();
        if (cz::is_family_message(data) && data.size() >= 6) messages.push_back({data[4], data[5]});
    }
    return messages;
}

}  // namespace czlib::testing
