#include "commands/audition.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "core/clock.h"
#include "core/console.h"
#include "core/errors.h"
#include "core/wire.h"
#include "link/mpu.h"
#include "link/transfer.h"

namespace czlib {

namespace {

constexpr auto answer_limit = std::chrono::seconds(2);

// A keyboard on which no key is ever waiting, until the time given is up:
// then one is, so that the exchange under way ends.
class KeysHeldBack : public Console {
public:
    explicit KeysHeldBack(Clock::time_point give_up) : give_up_(give_up) {}

    Key read_key() override { return Key{}; }
    bool key_waiting() override { return Clock::now() >= give_up_; }
    void wait_for_key_or(std::span<pollfd> fds, int timeout_ms) override {
        int limit = poll_timeout_until(give_up_);
        if (timeout_ms >= 0) limit = std::min(limit, timeout_ms);
        for (pollfd& fd : fds) fd.revents = 0;
        if (::poll(fds.data(), fds.size(), limit) < 0 && errno != EINTR)
            throw PortError("cannot wait for the MIDI port: " + system_reason(errno));
    }

private:
    Clock::time_point give_up_;
};

}  // namespace

// The upload handshake of cz_send_tone, addressed to the edit buffer; it
// stands here until the link offers an edit-buffer upload of its own.
void send_to_edit_buffer(Machine& machine, std::int16_t channel, const Tone& tone) {
    bool cut = false;
    try {
        for (std::uint8_t byte : cz::message_header(channel, cz::take_request, cz::edit_buffer)) mpu_put(machine, byte);
        auto take = [&](int count) {
            for (int i = 0; i < count; ++i) {
                std::int16_t value = 0;
                mpu_get(machine, value);
                cut = cut || value < 0;
            }
        };
        take(6);
        if (!cut)
            for (std::uint8_t nibble : cz::nibbles_of(tone)) mpu_put(machine, nibble);
        mpu_put(machine, cz::sysex_end);
        if (!cut) take(1);
    } catch (const PortError& failure) {
        throw TransferCut(TransferCut::Cause::port_failure,
                          std::string("Transfer failed, nothing was changed: ") + failure.what());
    }
    if (cut) {
        (void)machine.console.read_key();  // the key that cut it
        throw TransferCut(TransferCut::Cause::key_press, "Transfer cancelled by a key press.");
    }
}

}  // namespace czlib

namespace czlib {

void audition_tone(Machine& machine, std::int16_t channel, const Tone& tone) {
    KeysHeldBack keys(Clock::now() + answer_limit);
    Machine held{keys, machine.port};
    try {
        send_to_edit_buffer(held, channel, tone);
    } catch (const TransferCut& cut) {
        if (cut.cause != TransferCut::Cause::key_press) throw;
        throw TransferCut(cut.cause, "the CZ-1 did not answer within 2 seconds");
    }
}

}  // namespace czlib
