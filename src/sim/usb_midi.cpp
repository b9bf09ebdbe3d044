#include "sim/usb_midi.h"

namespace czlib {

namespace {

// The length, status byte included, of the message a status byte starts; 1
// for a status byte that is a whole message.
std::size_t message_length(std::uint8_t status) {
    if (status < 0xF0) return (status & 0xE0) == 0xC0 ? 2 : 3;  // program change, channel pressure: one data byte
    switch (status) {
    case 0xF1:
    case 0xF3: return 2;
    case 0xF2: return 3;
    default: return 1;
    }
}

}  // namespace

void UsbMidiPacker::clear() {
    pending_.clear();
    in_exclusive_ = false;
    message_length_ = 0;
    running_status_ = 0;
}

void UsbMidiPacker::flush(std::vector<std::uint8_t>& out) {
    out.insert(out.end(), pending_.begin(), pending_.end());
    pending_.clear();
}

void UsbMidiPacker::take(std::uint8_t byte, std::vector<std::uint8_t>& out) {
    if (byte >= 0xF8) {  // real time: a packet of its own, whatever is held
        out.push_back(byte);
        return;
    }
    if (byte == 0xF0) {
        flush(out);  // a message broken off goes as it is
        pending_.push_back(byte);
        in_exclusive_ = true;
        message_length_ = 0;
        running_status_ = 0;
        return;
    }
    if (byte == 0xF7) {
        pending_.push_back(byte);
        flush(out);
        in_exclusive_ = false;
        return;
    }
    if (byte >= 0x80) {
        flush(out);
        in_exclusive_ = false;
        running_status_ = byte < 0xF0 ? byte : 0;
        message_length_ = message_length(byte);
        pending_.push_back(byte);
        if (message_length_ == 1) {
            flush(out);
            message_length_ = 0;
        }
        return;
    }
    pending_.push_back(byte);
    if (in_exclusive_) {
        if (pending_.size() == 3) flush(out);
        return;
    }
    if (message_length_ == 0) {
        // Running status: the data bytes of a channel message without its status byte.
        if (running_status_ == 0) return flush(out);
        message_length_ = message_length(running_status_) - 1;
    }
    if (pending_.size() == message_length_) {
        flush(out);
        message_length_ = 0;
    }
}

}  // namespace czlib
