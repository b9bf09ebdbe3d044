#include "link/panel_offer.h"

#include <chrono>
#include <variant>
#include <vector>

#include "core/console.h"
#include "core/wire.h"
#include "link/mpu.h"

namespace czlib {

namespace {

// An offer whose bytes stop coming for this long is broken off.
constexpr auto byte_gap_limit = std::chrono::seconds(2);

}  // namespace

Offer take_offered_tone(Machine& machine, std::int16_t channel, const std::function<bool(Key)>& on_key) {
    // The offer on any channel: which one the instrument sends on is its own setting.
    std::vector<std::uint8_t> offer = cz::message_header(channel, cz::take_request, cz::edit_buffer);
    constexpr std::size_t channel_at = 4;
    std::size_t matched = 0;
    while (matched < offer.size()) {
        Reception got = mpu_receive(machine, std::nullopt);
        if (got.kind == Reception::Kind::key) {
            if (!on_key(machine.console.read_key())) return {};
            continue;
        }
        if (got.kind != Reception::Kind::byte) continue;
        if (matched == channel_at ? (got.byte & 0xF0) == cz::channel_base : got.byte == offer[matched]) {
            if (matched == channel_at) offer[matched] = got.byte;
            ++matched;
        } else {
            matched = got.byte == cz::sysex_start ? 1 : 0;
        }
    }
    const auto offered_on = static_cast<std::int16_t>(offer[channel_at] & 0x0F);

    // Answered on czlib's channel, the one the instrument listens on.
    std::vector<std::uint8_t> answer = cz::message_header(channel, cz::ready, 0);
    answer.pop_back();  // F0 44 00 00 7n 30: no location
    mpu_put_message(machine, answer);

    // The message from its byte after F0, as the decoder reads it.
    std::vector<std::uint8_t> message(offer.begin() + 1, offer.end());
    const std::size_t whole = message.size() + cz::named_nibbles;
    const std::uint8_t end[] = {cz::sysex_end};
    bool ended = false;  // czlib's F7 sent
    for (;;) {
        Reception got = mpu_receive(machine, Clock::now() + byte_gap_limit);
        if (got.kind == Reception::Kind::key) {
            // Keys wait until the tone is in; this one is read on, so the wait can go on.
            (void)on_key(machine.console.read_key());
            continue;
        }
        if (got.kind == Reception::Kind::silence) return {std::nullopt, "the CZ-1 stopped sending part way", offered_on};
        if (got.byte == cz::sysex_end) break;
        if (cz::is_status(got.byte)) return {std::nullopt, "the CZ-1 broke the tone off", offered_on};
        message.push_back(got.byte);
        // The receiver's F7 as soon as the last nibble is in: an instrument
        // may wait for it before it sends its own.
        if (message.size() == whole) {
            mpu_put_message(machine, end);
            ended = true;
        }
    }
    if (message.size() == offer.size() - 1)
        return {std::nullopt, "the CZ-1 gave the offer up before it was answered", offered_on};
    if (!ended) mpu_put_message(machine, end);
    auto decoded = cz::decode_tone_message(message);
    if (!decoded || !std::holds_alternative<cz::DecodedTone>(*decoded))
        return {std::nullopt, decoded ? std::get<cz::ToneMessageFault>(*decoded).reason : "not a tone message", offered_on};
    return {std::get<cz::DecodedTone>(*decoded).tone, {}, offered_on};
}

}  // namespace czlib
