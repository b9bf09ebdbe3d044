#include "link/panel_offer.h"

#include <chrono>
#include <variant>
#include <vector>

#include "core/errors.h"
#include "core/key_source.h"
#include "core/message_reader.h"
#include "core/mpu_port.h"
#include "core/wire.h"
#include "link/mpu.h"

namespace czlib {

namespace {

// An offer whose bytes stop coming for this long is broken off.
constexpr auto byte_gap_limit = std::chrono::seconds(2);

}  // namespace

Offer take_offered_tone(InstrumentLink& machine, std::int16_t channel, const std::function<bool(Key)>& on_key) {
    if (!machine.model().offers_panel_tones) return {std::nullopt, Offer::Loss::not_offered, {}, channel};
    // The offer F0 44 00 00 7n 21 60 on any channel: which one the
    // instrument sends on is its own setting. Other messages are passed over.
    MessageReader reader(cz::longest_message_data);
    constexpr std::size_t header = cz::header_length(cz::take_request);
    for (;;) {
        Reception got = mpu_receive(machine, std::nullopt);
        if (got.kind == Reception::Kind::key) {
            if (!on_key(machine.keys.read_key())) return {};
            continue;
        }
        if (got.kind != Reception::Kind::byte) continue;
        if (reader.push(got.byte) != MessageReader::Event::none || !reader.in_message()) continue;
        if (reader.length() == header && cz::fit_header(reader.data(), cz::take_request, cz::edit_buffer) == cz::HeaderFit::whole)
            break;
    }
    const auto offered_on = static_cast<std::int16_t>(cz::message_channel(reader.data()));

    // Answered on czlib's channel, the one the instrument listens on.
    std::vector<std::uint8_t> answer = cz::message_header(channel, cz::ready, 0);
    answer.pop_back();  // F0 44 00 00 7n 30: no location
    mpu_put_message(machine, answer);

    const std::uint8_t end[] = {cz::sysex_end};
    bool ended = false;  // czlib's F7 sent
    for (;;) {
        Reception got = mpu_receive(machine, machine.port.now() + byte_gap_limit);
        if (got.kind == Reception::Kind::key) {
            // Keys wait until the tone is in; this one is read on, so the wait can go on.
            (void)on_key(machine.keys.read_key());
            continue;
        }
        if (got.kind == Reception::Kind::silence) return {std::nullopt, Offer::Loss::stopped_part_way, {}, offered_on};
        const MessageReader::Event event = reader.push(got.byte);
        if (event == MessageReader::Event::message) break;
        if (event == MessageReader::Event::cut) return {std::nullopt, Offer::Loss::broken_off, {}, offered_on};
        // The receiver's F7 as soon as the last nibble is in: an instrument
        // may wait for it before it sends its own.
        if (reader.length() == header + cz::tone_message.nibbles()) {
            mpu_put_message(machine, end);
            ended = true;
        }
    }
    if (reader.length() == header) return {std::nullopt, Offer::Loss::given_up, {}, offered_on};
    if (!ended) mpu_put_message(machine, end);
    if (!reader.kept_whole()) return {std::nullopt, Offer::Loss::not_a_tone, cz::nibble_count_fault(reader.length() - header), offered_on};
    auto decoded = cz::decode_tone_message(reader.data());
    if (!decoded || !std::holds_alternative<cz::DecodedTone>(*decoded))
        return {std::nullopt, Offer::Loss::not_a_tone,
                decoded ? std::get<cz::ToneMessageFault>(*decoded) : cz::ToneMessageFault{"not a tone message", std::nullopt},
                offered_on};
    return {std::get<cz::DecodedTone>(*decoded).tone, Offer::Loss::none, {}, offered_on};
}

}  // namespace czlib
