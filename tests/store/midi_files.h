#pragma once
// Standard MIDI Files built from their parts, for the readers' tests.

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace czlib::testing::midi {

using Bytes = std::vector<std::uint8_t>;

inline Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

inline Bytes variable_length(std::size_t value) {
    Bytes bytes{static_cast<std::uint8_t>(value & 0x7F)};
    while (value >>= 7) bytes.insert(bytes.begin(), static_cast<std::uint8_t>(0x80 | (value & 0x7F)));
    return bytes;
}

inline Bytes big_endian(std::uint32_t value, int count) {
    Bytes bytes;
    for (int i = count - 1; i >= 0; --i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return bytes;
}

inline Bytes chunk(const char* type, const Bytes& body, std::uint32_t declared) {
    return joined({Bytes(type, type + 4), big_endian(declared, 4), body});
}
inline Bytes track(const Bytes& events) { return chunk("MTrk", events, static_cast<std::uint32_t>(events.size())); }

inline Bytes midi_file(std::uint16_t format, const std::vector<Bytes>& chunks, std::uint16_t tracks_declared) {
    Bytes file = joined({Bytes{'M', 'T', 'h', 'd'}, big_endian(6, 4), big_endian(format, 2), big_endian(tracks_declared, 2),
                         big_endian(96, 2)});
    for (const Bytes& c : chunks) file.insert(file.end(), c.begin(), c.end());
    return file;
}
inline Bytes midi_file(std::uint16_t format, const std::vector<Bytes>& tracks) {
    std::vector<Bytes> chunks;
    for (const Bytes& events : tracks) chunks.push_back(track(events));
    return midi_file(format, chunks, static_cast<std::uint16_t>(tracks.size()));
}

// A system exclusive event after a delta time of 200, so that the delta takes two bytes.
inline Bytes sysex_event(const Bytes& message) {  // message from F0 to F7
    return joined({variable_length(200), Bytes{0xF0}, variable_length(message.size() - 1), Bytes(message.begin() + 1, message.end())});
}

// A format 0 file of one track holding `messages` (each F0 ... F7) as system exclusive events.
inline Bytes midi_file_of(const std::vector<Bytes>& messages) {
    Bytes events;
    for (const Bytes& message : messages) {
        Bytes event = sysex_event(message);
        events.insert(events.end(), event.begin(), event.end());
    }
    return midi_file(0, {events});
}

}  // namespace czlib::testing::midi
