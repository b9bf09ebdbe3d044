#include "link/transfer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>

#include "link/mpu.h"
#include "core/console.h"
#include "core/mpu_port.h"
#include "core/wire.h"

namespace czlib {

namespace {

constexpr int answer_length = 6;  // F0 44 00 00 7n 30

// How long the instrument must keep quiet before what it sent for a cut
// exchange counts as all there; and the most time spent waiting for that.
constexpr auto quiet_after_cut = std::chrono::milliseconds(30);
constexpr auto settle_limit = std::chrono::seconds(1);

constexpr char cancelled_message[] = "Transfer cancelled by a key press. Nothing was changed.";
// The whole tone went out, but a key came before the instrument's answer.
constexpr char unconfirmed_message[] = "Key pressed before the CZ-1 confirmed the tone. The name list was not changed.";

// Throws away every byte waiting in the interface: what the instrument sent
// outside an exchange would otherwise be taken for part of its answer.
void discard_waiting(MpuPort& port) {
    while (!(port.read_status() & mpu::receive_empty)) (void)port.read_data();
}

// After a cut exchange the instrument may still be sending what it was asked
// for; it is let finish, so that none of it is read into the next exchange.
void let_instrument_finish(MpuPort& port) {
    auto now = Clock::now();
    auto give_up = now + settle_limit;
    auto quiet_until = now + quiet_after_cut;
    while (now < quiet_until && now < give_up) {
        if (!(port.read_status() & mpu::receive_empty)) {
            (void)port.read_data();
            quiet_until = Clock::now() + quiet_after_cut;
        } else {
            port.wait(WaitFor::received, nullptr, std::min(quiet_until, give_up));
        }
        now = Clock::now();
    }
}

// One exchange with the instrument: its sends and receives, and whether a
// key press has cut it short.
class Exchange {
public:
    Exchange(Machine& machine, std::int16_t channel)
        : machine_(machine), channel_byte_(cz::channel_byte(channel)) {}

    void put(std::int16_t byte) { mpu_put(machine_, byte); }

    std::int16_t get() {
        std::int16_t value = 0;
        mpu_get(machine_, value);
        if (value < 0) cut_ = true;
        return value;
    }

    void ignore(int count) {
        for (int i = 0; i < count; ++i) (void)get();
    }

    void request(std::uint8_t code, std::int16_t location) {
        discard_waiting(machine_.port);
        for (std::uint8_t byte : cz::message_header(channel_byte_ - cz::channel_base, code, static_cast<std::uint8_t>(location)))
            put(byte);
    }

    std::uint8_t channel_byte() const { return channel_byte_; }

    bool cut() const { return cut_; }

    // Called once the exchange has run to its end.
    void finish(const char* message_when_cut = cancelled_message) {
        if (!cut_) return;
        let_instrument_finish(machine_.port);
        (void)machine_.console.read_key();  // the key that cut it, kept from the next prompt
        throw TransferCut(TransferCut::Cause::key_press, message_when_cut);
    }

private:
    Machine& machine_;
    std::uint8_t channel_byte_;
    bool cut_ = false;
};

// Runs the steps of an exchange, turning a failure of the MIDI port into a
// transfer cut short.
template <typename Steps>
void guarded(Steps steps) {
    try {
        steps();
    } catch (const PortError& failure) {
        throw TransferCut(TransferCut::Cause::port_failure,
                          std::string("Transfer failed, nothing was changed: ") + failure.what());
    }
}

}  // namespace

void cz_request_tone(Machine& machine, std::int16_t channel, std::int16_t location, Tone& tone) {
    guarded([&] {
        Exchange exchange(machine, channel);
        exchange.request(cz::send_request, location);
        exchange.ignore(answer_length);
        exchange.put(exchange.channel_byte());
        exchange.put(cz::go_ahead);
        std::array<std::int16_t, cz::named_nibbles + 1> raw;
        for (std::int16_t& value : raw) value = exchange.get();
        exchange.put(cz::sysex_end);
        exchange.finish();
        for (std::size_t i = 0; i < tone_size; ++i) tone[i] = cz::decode_nibble_pair(static_cast<std::uint8_t>(raw[2 * i]), static_cast<std::uint8_t>(raw[2 * i + 1]));
    });
}

void cz_send_tone(Machine& machine, std::int16_t channel, std::int16_t location, const Tone& tone, NameTable& names) {
    guarded([&] {
        Exchange exchange(machine, channel);
        exchange.request(cz::take_request, location);
        exchange.ignore(answer_length);
        // Cancelled before the instrument answered: the tone is not sent after
        // all, and the end of exclusive closes the message unfinished, so the
        // instrument drops it and keeps its memory as it was.
        if (exchange.cut()) {
            exchange.put(cz::sysex_end);
            exchange.finish();
        }
        for (std::uint8_t byte : tone) {
            exchange.put(byte & 0x0F);
            exchange.put((byte & 0xF0) / 16);
        }
        // The host's end of exclusive closes the message; the instrument answers it.
        exchange.put(cz::sysex_end);
        exchange.ignore(1);
        exchange.finish(unconfirmed_message);
    });
    auto name = tone_name(tone);
    std::copy(name.begin(), name.end(), name_entry(names, location).begin());
}

}  // namespace czlib
