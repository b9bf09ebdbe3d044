/*
 * Splits a byte stream into system exclusive messages by tracking whether one is open. A finished
 * message stays readable until the next push, which clears it first.
 */
#include "core/message_reader.h"

#include <algorithm>

#include "core/wire.h"

namespace czlib {

void MessageReader::begin(std::size_t at) {
    in_message_ = true;
    ended_ = false;
    start_ = at;
    data_.clear();
    length_ = 0;
}

MessageReader::Event MessageReader::push(std::uint8_t byte) {
    const std::size_t here = fed_++;
    // What the last event reported is readable until the next byte comes.
    if (next_start_) {
        // The F0 that cut a message opens the next one only now, so the cut one could still be
        // read. With F0 44 F0 43, the third byte reports the cut with data 44, and the fourth
        // starts a message at position 2 and adds 43.
        begin(*next_start_);
        next_start_.reset();
    } else if (ended_) {
        ended_ = false;
        data_.clear();
        length_ = 0;
    }
    // Tested before the status check, so a clock byte inside a message does not cut it.
    if (cz::is_real_time(byte)) return Event::none;
    if (!in_message_) {
        if (byte == cz::sysex_start) {
            begin(here);
            return Event::none;
        }
        at_ = here;
        byte_ = byte;
        return Event::outside;
    }
    if (byte == cz::sysex_end || cz::is_status(byte)) {
        in_message_ = false;
        ended_ = true;
        at_ = here;
        byte_ = byte;
        if (byte == cz::sysex_end) return Event::message;
        cut_ = byte == cz::sysex_start ? Cut::next_message : Cut::status_byte;
        if (cut_ == Cut::next_message) next_start_ = here;
        return Event::cut;
    }
    if (data_.size() < kept_) data_.push_back(byte);
    ++length_;
    return Event::none;
}

std::size_t MessageReader::push_data(std::span<const std::uint8_t> bytes) {
    if (!in_message_ || ended_ || next_start_) return 0;
    std::size_t taken = 0;
    while (taken < bytes.size() && bytes[taken] < 0x80) ++taken;
    // With room for 4 and 3 held, 5 new bytes store 1, while length_ still grows by 5.
    const std::size_t kept = std::min(taken, kept_ - std::min(kept_, data_.size()));
    data_.insert(data_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(kept));
    length_ += taken;
    fed_ += taken;
    return taken;
}

MessageReader::Event MessageReader::finish() {
    if (!in_message_) return Event::none;
    in_message_ = false;
    ended_ = true;
    at_ = fed_;
    byte_ = 0;
    cut_ = Cut::end_of_input;
    return Event::cut;
}

}  // namespace czlib
