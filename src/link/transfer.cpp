#include "link/transfer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>

#include "link/mpu.h"
#include "platform/console.h"
#include "platform/mpu_port.h"

namespace czlib {

namespace {

constexpr std::int16_t sysex_start = 0xF0;
constexpr std::int16_t casio = 0x44;
constexpr std::int16_t channel_base = 0x70;
constexpr std::int16_t send_request = 0x11;
constexpr std::int16_t take_request = 0x21;
constexpr std::int16_t go_ahead = 0x31;
constexpr std::int16_t sysex_end = 0xF7;
constexpr int answer_length = 6;
constexpr int nibble_bytes = 2 * tone_size;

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
        : machine_(machine), channel_byte_(static_cast<std::int16_t>(channel_base + channel)) {}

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

    void request(std::int16_t code, std::int16_t location) {
        discard_waiting(machine_.port);
        for (std::int16_t byte : {sysex_start, casio, std::int16_t{0}, std::int16_t{0}, channel_byte_, code, location})
            put(byte);
    }

    std::int16_t channel_byte() const { return channel_byte_; }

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
    std::int16_t channel_byte_;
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

std::uint8_t decode_nibble_pair(std::int16_t low, std::int16_t high) {
    auto low_bits = static_cast<std::uint8_t>(low & 0xFF);
    auto high_bits = static_cast<std::uint8_t>((high & 0xFF) << 4);
    return static_cast<std::uint8_t>(low_bits + high_bits);
}

void cz_request_tone(Machine& machine, std::int16_t channel, std::int16_t location, Tone& tone) {
    guarded([&] {
        Exchange exchange(machine, channel);
        exchange.request(send_request, location);
        exchange.ignore(answer_length);
        exchange.put(exchange.channel_byte());
        exchange.put(go_ahead);
        std::array<std::int16_t, nibble_bytes + 1> raw;
        for (std::int16_t& value : raw) value = exchange.get();
        exchange.put(sysex_end);
        exchange.finish();
        for (std::size_t i = 0; i < tone_size; ++i) tone[i] = decode_nibble_pair(raw[2 * i], raw[2 * i + 1]);
    });
}

void cz_send_tone(Machine& machine, std::int16_t channel, std::int16_t location, const Tone& tone, NameTable& names) {
    guarded([&] {
        Exchange exchange(machine, channel);
        exchange.request(take_request, location);
        exchange.ignore(answer_length);
        // Cancelled before the instrument answered: the tone is not sent after
        // all, and the end of exclusive closes the message unfinished, so the
        // instrument drops it and keeps its memory as it was.
        if (exchange.cut()) {
            exchange.put(sysex_end);
            exchange.finish();
        }
        for (std::uint8_t byte : tone) {
            exchange.put(byte & 0x0F);
            exchange.put((byte & 0xF0) / 16);
        }
        // The host's end of exclusive closes the message; the instrument answers it.
        exchange.put(sysex_end);
        exchange.ignore(1);
        exchange.finish(unconfirmed_message);
    });
    auto name = tone_name(tone);
    std::copy(name.begin(), name.end(), name_entry(names, location).begin());
}

}  // namespace czlib
