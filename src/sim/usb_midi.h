#pragma once
// How a class-compliant USB MIDI 1.0 interface passes a byte stream on: in
// packets of up to three bytes. Bytes of an open system exclusive message
// wait until a group of three is full or F7 ends the message; a channel
// message waits until it is whole; a real-time byte goes at once, in a packet
// of its own. A host that waits for an answer while part of a group is held
// waits for ever: the instrument never hears the end of its request.

#include <cstdint>
#include <vector>

namespace czlib {

class UsbMidiPacker {
public:
    // Takes the next byte of the stream and appends to `out` the bytes of every
    // packet it completes, in order.
    void take(std::uint8_t byte, std::vector<std::uint8_t>& out);
    // Drops what is held: the interface was reset.
    void clear();
    // How many bytes wait for the rest of their packet.
    std::size_t held() const { return pending_.size(); }

private:
    void flush(std::vector<std::uint8_t>& out);

    std::vector<std::uint8_t> pending_;
    bool in_exclusive_ = false;
    std::size_t message_length_ = 0;  // of the channel or common message under way, 0: none
    std::uint8_t running_status_ = 0;
};

}  // namespace czlib
