#include "commands/audition.h"

#include "core/console.h"
#include "core/wire.h"
#include "link/mpu.h"
#include "link/transfer.h"

namespace czlib {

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
