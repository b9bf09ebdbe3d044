#include "sim/sim_cz1.h"

#include <algorithm>
#include <variant>

#include "core/message_reader.h"

namespace czlib {

SimCz1::SimCz1(Settings settings) : settings_(settings) {
    const cz::ModelInfo& info = model();
    for (std::size_t location = 0; location < locations_.size(); ++location) {
        const cz::LocationUse use = cz::location_use(info, static_cast<std::uint8_t>(location));
        if (use != cz::LocationUse::none && use != cz::LocationUse::edit_buffer)
            locations_[location] = generated_tone(info, static_cast<int>(location));
    }
    for (int location = 0; location < memory_locations; ++location)
        operation_memories_[static_cast<std::size_t>(location)] = generated_operation_memory(location);
    // At power-on it plays its first memory.
    if (info.edit_buffer) locations_[*info.edit_buffer] = locations_[info.memories.first];
}

std::string SimCz1::description() const {
    std::string text = "a simulated " + std::string(model().name) + " on channel " + std::to_string(settings_.channel);
    if (!settings_.tone_data) text += ", tone data disabled";
    if (settings_.memory_protect) text += ", memory protect on";
    if (settings_.cartridge) text += ", a cartridge in";
    if (settings_.hang_on_combined) text += ", hanging on the combined form";
    return text;
}

void SimCz1::act(Clock::time_point /*now*/, std::vector<std::uint8_t>& /*sent*/) { answer_unheard_ = false; }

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
    if (is_operation_code(code)) return cz::payload_size(cz::Payload::operation_memory);
    const bool unnamed = code == cz::send_request_101 || code == cz::take_request_101;
    return cz::payload_size(unnamed ? cz::Payload::unnamed_tone : cz::Payload::named_tone);
}

}  // namespace

void SimCz1::receive(std::uint8_t byte, std::vector<std::uint8_t>& reply) {
    if (state_ == State::hung) return;
    // The host's bytes as a receiver splits them into messages.
    const MessageReader::Event event = host_.push(byte);
    const bool grew = host_.in_message() && host_.length() > heard_;
    heard_ = host_.in_message() ? host_.length() : 0;
    if (event == MessageReader::Event::none && !grew) return;  // a real-time byte, or an F0
    if (state_ == State::offering && take_offer_answer(event, reply)) return;
    // The host's message is over: ended by F7 or another status byte, or it is a byte outside every message.
    const bool ended = event != MessageReader::Event::none;
    const std::span<const std::uint8_t> data = host_.data();
    switch (state_) {
    case State::header:
        if (!ended) return take_request_header(reply);
        if (event != MessageReader::Event::outside && !ignoring_) ++counts_.broken_messages;
        ignoring_ = false;
        break;
    case State::go_ahead:
        // The host answers with its channel byte, then the go-ahead.
        if (ended) return abandon();
        if (data.size() == 7 && data[6] == data[3]) {
            // The go-ahead on its way with the request, before the answer can have been heard.
            // Only a model not reported to take it (the CZ-1000, or one no owner reports on) can hang.
            if (settings_.hang_on_combined && cz::safe_exchange(model().model).combined != cz::CombinedReport::works &&
                answer_unheard_) {
                state_ = State::hung;
                ++counts_.hangs;
            }
            return;
        }
        if (data.size() != 8 || data[7] != cz::go_ahead) return abandon();
        cz::append_nibbles(reply, data_of(data[4], data[5]));
        reply.push_back(cz::sysex_end);
        state_ = State::download_close;
        break;
    case State::download_close:
        if (event != MessageReader::Event::message) return abandon();
        ++counts_.downloads;
        finish_exchange();
        break;
    case State::upload_data:
        // A status byte among the data breaks the exchange off.
        if (ended) return abandon();
        if (data.size() < cz::header_length(data[4]) + expected_nibbles_) return;
        // Stored once the last nibble is in, and confirmed with F7.
        store(data);
        reply.push_back(cz::sysex_end);
        state_ = State::upload_close;
        break;
    case State::upload_close:
        if (event != MessageReader::Event::message) return abandon();
        finish_exchange();
        break;
    case State::offering:
    case State::hung:
        break;  // taken above
    case State::offer_close:
        if (event != MessageReader::Event::message) return abandon();
        if (settings_.offer_end_after_receivers) reply.push_back(cz::sysex_end);
        ++counts_.offers_taken;
        finish_exchange();
        break;
    }
}

void SimCz1::finish_exchange() {
    state_ = State::header;
    // Whatever is left of the host's message is none of a new request.
    ignoring_ = host_.in_message();
}

bool SimCz1::has_location(std::uint8_t code, std::uint8_t location) const {
    const cz::LocationUse use = cz::location_use(model(), reached(location));
    return is_operation_code(code) ? use == cz::LocationUse::memory : use != cz::LocationUse::none;
}

bool SimCz1::refuses(std::uint8_t code, std::uint8_t location) const {
    if (!settings_.tone_data) return true;
    const cz::LocationUse use = cz::location_use(model(), reached(location));
    if (use == cz::LocationUse::cartridge && !settings_.cartridge) return true;
    // Presets and cartridge only play and are read; memory protect keeps every tone out, the edit buffer's too.
    return is_take_code(code) &&
           (settings_.memory_protect || use == cz::LocationUse::preset || use == cz::LocationUse::cartridge);
}

void SimCz1::take_request_header(std::vector<std::uint8_t>& reply) {
    if (ignoring_) return;  // not a message of ours
    const std::span<const std::uint8_t> data = host_.data();
    const std::size_t heard = data.size();
    // A code the model does not answer, or a location it does not have, is none of its messages.
    const bool fits = cz::begins_like_family_message(data) &&
                      (heard < 5 || ((is_send_code(data[4]) || is_take_code(data[4])) && cz::answers_code(model(), data[4]))) &&
                      (heard < 6 || has_location(data[4], data[5]));
    if (!fits) {
        ++counts_.broken_messages;
        ignoring_ = true;
        return;
    }
    if (heard < 6) return;
    if (data[3] != channel_byte() || refuses(data[4], data[5])) {
        ++(data[3] != channel_byte() ? counts_.ignored_requests : counts_.refused_requests);
        ignoring_ = true;
        return;
    }
    answer_request(data[4], reply);
}

void SimCz1::answer_request(std::uint8_t code, std::vector<std::uint8_t>& reply) {
    if (settings_.offer_before_answers) {
        // The panel's offer, given up at once: the host is busy with its own request.
        std::vector<std::uint8_t> offer = cz::message_header(transmit_channel(), cz::take_request, cz::edit_buffer);
        reply.insert(reply.end(), offer.begin(), offer.end());
        reply.push_back(cz::sysex_end);
        ++counts_.offers_given_up;
    }
    std::vector<std::uint8_t> answer = cz::message_header(transmit_channel(), cz::ready, 0);
    reply.insert(reply.end(), answer.begin(), answer.end() - 1);  // F0 44 00 00 7n 30: no location
    answer_unheard_ = true;
    if (is_send_code(code)) {
        state_ = State::go_ahead;
    } else {
        expected_nibbles_ = 2 * data_bytes(code);
        state_ = State::upload_data;
    }
}

std::vector<std::uint8_t> SimCz1::data_of(std::uint8_t code, std::uint8_t location) const {
    if (is_operation_code(code)) {
        const OperationMemory& memory = operation_memories_[location];
        return {memory.begin(), memory.end()};
    }
    const Tone& tone = locations_[reached(location)];
    return {tone.begin(), tone.begin() + static_cast<long>(data_bytes(code))};
}

void SimCz1::store(std::span<const std::uint8_t> message) {
    // Read as every data message is: one with a nibble byte above 0x0F stores nothing.
    auto decoded = cz::decode_data_message(message);
    if (!decoded || !std::holds_alternative<cz::DecodedMessage>(*decoded)) return;
    const cz::DecodedMessage& data = std::get<cz::DecodedMessage>(*decoded);
    const std::uint8_t location = message[5];
    if (data.shape.payload == cz::Payload::operation_memory) {
        std::copy(data.bytes.begin(), data.bytes.end(), operation_memories_[location].begin());
    } else {
        // A tone without a name keeps the name stored there.
        std::copy(data.bytes.begin(), data.bytes.end(), locations_[reached(location)].begin());
    }
    ++counts_.uploads;
}

bool SimCz1::offer_panel_tone(std::vector<std::uint8_t>& reply) {
    if (!idle() || !settings_.tone_data || !model().offers_panel_tones) return false;
    std::vector<std::uint8_t> offer = cz::message_header(transmit_channel(), cz::take_request, cz::edit_buffer);
    reply.insert(reply.end(), offer.begin(), offer.end());
    state_ = State::offering;
    return true;
}

void SimCz1::give_up_offer(std::vector<std::uint8_t>& reply) {
    if (state_ != State::offering) return;
    reply.push_back(cz::sysex_end);
    ++counts_.offers_given_up;
    finish_exchange();
}

bool SimCz1::take_offer_answer(MessageReader::Event event, std::vector<std::uint8_t>& reply) {
    if (event == MessageReader::Event::none && !ignoring_) {
        // F0 44 00 00 7n 30 on the channel the instrument listens on.
        const cz::HeaderFit fit = cz::fit_header(host_.data(), cz::ready);
        if (fit == cz::HeaderFit::so_far) return true;
        if (fit == cz::HeaderFit::whole && host_.data()[3] == channel_byte()) {
            cz::append_nibbles(reply, edit_buffer());
            if (!settings_.offer_end_after_receivers) reply.push_back(cz::sysex_end);
            state_ = State::offer_close;
            return true;
        }
    }
    if (event == MessageReader::Event::cut && host_.cut_cause() == MessageReader::Cut::next_message && ignoring_) {
        // A message it paid no heed to ends where one begins that may be the answer.
        ignoring_ = false;
        return true;
    }
    // Something else came: the offer is given up, and what came is heard as
    // it would have been without the offer.
    reply.push_back(cz::sysex_end);
    ++counts_.offers_given_up;
    state_ = State::header;
    return false;
}

// A message broken off: the instrument forgets it and listens for the next
// request, which may be starting with the very byte that broke it.
void SimCz1::abandon() {
    ++counts_.broken_messages;
    finish_exchange();
}

}  // namespace czlib
