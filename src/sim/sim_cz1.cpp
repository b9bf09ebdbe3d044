#include "sim/sim_cz1.h"

#include <algorithm>
#include <variant>

namespace czlib {

SimCz1::SimCz1(Settings settings) : settings_(settings) {
    for (int location = 0; location < memory_locations; ++location) {
        memories_[static_cast<std::size_t>(location)] = generated_tone(location);
        operation_memories_[static_cast<std::size_t>(location)] = generated_operation_memory(location);
    }
    edit_buffer_ = memories_[0];
}

std::string SimCz1::description() const {
    std::string text = "a simulated CZ-1 on channel " + std::to_string(settings_.channel);
    if (!settings_.tone_data) text += ", tone data disabled";
    if (settings_.memory_protect) text += ", memory protect on";
    return text;
}

namespace {

bool is_send_code(std::uint8_t code) {
    return code == cz::send_request_101 || code == cz::send_request || code == cz::send_request_operation;
}
bool is_take_code(std::uint8_t code) {
    return code == cz::take_request_101 || code == cz::take_request || code == cz::take_request_operation;
}
bool is_operation_code(std::uint8_t code) {
    return code == cz::send_request_operation || code == cz::take_request_operation;
}

std::size_t data_bytes(std::uint8_t code) {
    if (is_operation_code(code)) return operation_memory_size;
    return code == cz::send_request_101 || code == cz::take_request_101 ? name_offset : tone_size;
}

}  // namespace

void SimCz1::receive(std::uint8_t byte, std::vector<std::uint8_t>& reply) {
    // Real-time bytes may stand anywhere, even inside an exclusive message.
    if (cz::is_real_time(byte)) return;
    switch (state_) {
    case State::header:
        take_header_byte(byte, reply);
        break;
    case State::go_ahead:
        // The host answers with its channel byte, then the go-ahead.
        if (header_.size() == 7 && byte == header_[4]) {
            header_.push_back(byte);
        } else if (header_.size() == 8 && byte == cz::go_ahead) {
            cz::append_nibbles(reply, data_of(header_[5], header_[6]));
            reply.push_back(cz::sysex_end);
            state_ = State::download_close;
        } else {
            abandon(byte, reply);
        }
        break;
    case State::download_close:
        if (byte != cz::sysex_end) return abandon(byte, reply);
        ++counts_.downloads;
        finish_exchange();
        break;
    case State::upload_data:
        // A status byte among the data breaks the exchange off.
        if (cz::is_status(byte)) return abandon(byte, reply);
        incoming_.push_back(byte);
        if (incoming_.size() < expected_nibbles_) break;
        // Stored once the last nibble is in, and confirmed with F7.
        store(header_[5], header_[6]);
        reply.push_back(cz::sysex_end);
        state_ = State::upload_close;
        break;
    case State::upload_close:
        if (byte != cz::sysex_end) return abandon(byte, reply);
        finish_exchange();
        break;
    case State::offering:
        take_offer_answer(byte, reply);
        break;
    case State::offer_close:
        if (byte != cz::sysex_end) return abandon(byte, reply);
        if (settings_.offer_end_after_receivers) reply.push_back(cz::sysex_end);
        ++counts_.offers_taken;
        finish_exchange();
        break;
    }
}

void SimCz1::finish_exchange() {
    state_ = State::header;
    header_.clear();
}

bool SimCz1::refuses(std::uint8_t code) const {
    if (!settings_.tone_data) return true;
    // Memory protect keeps every tone out, the edit buffer's too.
    return settings_.memory_protect && is_take_code(code);
}

void SimCz1::take_header_byte(std::uint8_t byte, std::vector<std::uint8_t>& reply) {
    if (byte == cz::sysex_start) {
        if (!header_.empty()) ++counts_.broken_messages;
        header_.assign(1, byte);
        return;
    }
    if (header_.empty()) return;  // not part of any message of ours
    std::size_t position = header_.size();
    bool fits = false;
    switch (position) {
    case 1: fits = byte == cz::casio; break;
    case 2:
    case 3: fits = byte == 0x00; break;
    case 4: fits = (byte & 0xF0) == cz::channel_base; break;
    case 5: fits = is_send_code(byte) || is_take_code(byte); break;
    case 6: fits = byte < memory_locations || (byte == cz::edit_buffer && !is_operation_code(header_[5])); break;
    }
    if (!fits) {
        ++counts_.broken_messages;
        header_.clear();
        return;
    }
    header_.push_back(byte);
    if (header_.size() < 7) return;
    if (header_[4] != channel_byte() || refuses(header_[5])) {
        ++(header_[4] != channel_byte() ? counts_.ignored_requests : counts_.refused_requests);
        header_.clear();
        return;
    }
    answer_request(reply);
}

void SimCz1::answer_request(std::vector<std::uint8_t>& reply) {
    if (settings_.offer_before_answers) {
        // The panel's offer, given up at once: the host is busy with its own request.
        reply.insert(reply.end(), {cz::sysex_start, cz::casio, 0x00, 0x00, transmit_channel_byte(), cz::take_request,
                                   cz::edit_buffer, cz::sysex_end});
        ++counts_.offers_given_up;
    }
    reply.insert(reply.end(), {cz::sysex_start, cz::casio, 0x00, 0x00, transmit_channel_byte(), cz::ready});
    if (is_send_code(header_[5])) {
        state_ = State::go_ahead;
    } else {
        incoming_.clear();
        expected_nibbles_ = 2 * data_bytes(header_[5]);
        state_ = State::upload_data;
    }
}

std::vector<std::uint8_t> SimCz1::data_of(std::uint8_t code, std::uint8_t location) const {
    if (is_operation_code(code)) {
        const OperationMemory& memory = operation_memories_[location];
        return {memory.begin(), memory.end()};
    }
    const Tone& tone = location == cz::edit_buffer ? edit_buffer_ : memories_[location];
    return {tone.begin(), tone.begin() + static_cast<long>(data_bytes(code))};
}

void SimCz1::store(std::uint8_t code, std::uint8_t location) {
    if (is_operation_code(code)) {
        OperationMemory& memory = operation_memories_[location];
        for (std::size_t i = 0; i < memory.size(); ++i) memory[i] = cz::decode_nibble_pair(incoming_[2 * i], incoming_[2 * i + 1]);
        ++counts_.uploads;
        return;
    }
    // The message as a whole, from the byte after F0, read as every tone message is.
    std::vector<std::uint8_t> message(header_.begin() + 1, header_.end());
    message.insert(message.end(), incoming_.begin(), incoming_.end());
    auto decoded = cz::decode_tone_message(message);
    if (!decoded || !std::holds_alternative<cz::DecodedTone>(*decoded)) return;
    const cz::DecodedTone& tone = std::get<cz::DecodedTone>(*decoded);
    Tone& target = location == cz::edit_buffer ? edit_buffer_ : memories_[location];
    // A tone without a name keeps the name stored there.
    std::copy_n(tone.tone.begin(), tone.named ? tone_size : name_offset, target.begin());
    ++counts_.uploads;
}

bool SimCz1::offer_panel_tone(std::vector<std::uint8_t>& reply) {
    if (!idle() || !settings_.tone_data) return false;
    reply.insert(reply.end(), {cz::sysex_start, cz::casio, 0x00, 0x00, transmit_channel_byte(), cz::take_request, cz::edit_buffer});
    offer_heard_.clear();
    state_ = State::offering;
    return true;
}

void SimCz1::give_up_offer(std::vector<std::uint8_t>& reply) {
    if (state_ != State::offering) return;
    reply.push_back(cz::sysex_end);
    ++counts_.offers_given_up;
    finish_exchange();
}

void SimCz1::take_offer_answer(std::uint8_t byte, std::vector<std::uint8_t>& reply) {
    const std::uint8_t answer[] = {cz::sysex_start, cz::casio, 0x00, 0x00, channel_byte(), cz::ready};
    offer_heard_.push_back(byte);
    if (byte == answer[offer_heard_.size() - 1]) {
        if (offer_heard_.size() < std::size(answer)) return;
        cz::append_nibbles(reply, edit_buffer_);
        if (!settings_.offer_end_after_receivers) reply.push_back(cz::sysex_end);
        state_ = State::offer_close;
        return;
    }
    // Something else came: the offer is given up, and what came is heard as
    // the start of a message of its own.
    std::vector<std::uint8_t> heard = std::move(offer_heard_);
    give_up_offer(reply);
    for (std::uint8_t again : heard) take_header_byte(again, reply);
}

// A message broken off: the instrument forgets it and listens for the next
// request, which may be starting with this very byte.
void SimCz1::abandon(std::uint8_t byte, std::vector<std::uint8_t>& reply) {
    ++counts_.broken_messages;
    finish_exchange();
    take_header_byte(byte, reply);
}

}  // namespace czlib
