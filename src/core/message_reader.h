#pragma once
// The one reader of system exclusive messages in a MIDI byte stream, whether
// the bytes come from a file, from the instrument's answer or into the
// simulated instrument. Fed a byte at a time, it keeps the message under way
// (its bytes after F0, real-time bytes left out) and says when one is whole,
// when one was cut and by what, and when a byte belongs to no message.
// MIDI real-time bytes (F8-FF) are dropped wherever they stand, as a receiver
// does. Positions count every byte fed, real-time bytes included, from 0.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

namespace czlib {

class MessageReader {
public:
    // What a byte, or the end of the input, brought.
    enum class Event : std::uint8_t {
        none,     // nothing to act on: a byte of a message under way, a real-time byte
        message,  // a message ended with its F7: data() holds it
        cut,      // a message ended before its F7: cut_cause() says why, data() holds what came
        outside,  // a byte, neither real-time nor F0, outside every message: at() and byte()
    };

    // Why a message ended before its F7.
    enum class Cut : std::uint8_t {
        next_message,  // an F0 came first, and begins the next message: at() names it
        status_byte,   // another status byte came first: at() and byte() name it
        end_of_input,  // the input ran out
    };

    // A message whose bytes after F0 run past `kept` is not kept whole: its
    // first `kept` bytes are, and length() goes on counting the rest as they
    // stream by, so that no input makes the reader hold more.
    explicit MessageReader(std::size_t kept = std::numeric_limits<std::size_t>::max()) : kept_(kept) {}

    Event push(std::uint8_t byte);
    // Takes the data bytes (0x00-0x7F) that begin `bytes` into the message
    // under way, as push would one by one, up to the first other byte; how
    // many it took. None while no message is under way, or while the last
    // event's message is still readable: push the next byte then.
    std::size_t push_data(std::span<const std::uint8_t> bytes);
    // The end of the input: a message under way is cut (end_of_input).
    Event finish();

    // Whether a message has begun and not yet ended.
    bool in_message() const { return in_message_; }

    // The message of the last event, or the one under way: its bytes after
    // F0, real-time bytes left out, up to its F7 (at most `kept` of them).
    // What an event reports is readable until the next byte is pushed.
    std::span<const std::uint8_t> data() const { return data_; }
    // How many bytes after F0 it has, real-time bytes left out, kept or not.
    std::size_t length() const { return length_; }
    bool kept_whole() const { return length_ == data_.size(); }
    // Where its F0 stands.
    std::size_t start() const { return start_; }

    // Where the byte of the last event stands (its F7, the byte that cut it,
    // the byte outside), and that byte; the end of the input for end_of_input.
    std::size_t at() const { return at_; }
    std::uint8_t byte() const { return byte_; }
    Cut cut_cause() const { return cut_; }

private:
    void begin(std::size_t at);

    std::size_t kept_;
    std::size_t fed_ = 0;  // bytes pushed so far
    bool in_message_ = false;
    std::optional<std::size_t> next_start_;  // an F0 that cut a message begins the next once it has been looked at
    bool ended_ = false;                     // the message of the last event is over; the next byte clears it
    std::vector<std::uint8_t> data_;
    std::size_t length_ = 0;
    std::size_t start_ = 0;
    std::size_t at_ = 0;
    std::uint8_t byte_ = 0;
    Cut cut_ = Cut::status_byte;
};

}  // namespace czlib
