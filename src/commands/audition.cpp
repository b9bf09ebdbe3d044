#include "commands/audition.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "core/console.h"
#include "core/errors.h"
#include "link/transfer.h"

namespace czlib {

namespace {

constexpr std::chrono::milliseconds answer_limit{2000};

// A keyboard on which no key is ever waiting: waits on it are waits on the
// MIDI port alone. The keys stay with the real keyboard meanwhile.
class KeysHeldBack : public KeySource {
public:
    Key read_key() override { return Key{}; }
    bool key_waiting() override { return false; }
    void wait_for_key_or(std::span<pollfd> fds, int timeout_ms) override {
        for (pollfd& fd : fds) fd.revents = 0;
        if (::poll(fds.data(), fds.size(), timeout_ms) < 0 && errno != EINTR)
            throw PortError("cannot wait for the MIDI port: " + system_reason(errno));
    }
};

}  // namespace

void audition_tone(Machine& machine, std::int16_t channel, const Tone& tone) {
    KeysHeldBack keys;
    Screen unseen;  // the view's screen stays as it is
    Console held_back(unseen, keys);
    // Never longer than two seconds: the keys wait meanwhile, and a view must not freeze.
    AnswerWait wait{std::min<std::chrono::milliseconds>(machine.answer_wait.limit.value_or(answer_limit), answer_limit),
                    std::nullopt};
    Machine held{held_back, machine.port, wait, machine.answer_channel};
    held.instrument = machine.instrument;
    held.handshake = machine.handshake;
    try {
        cz_send_to_edit_buffer(held, channel, tone);
    } catch (const TransferCut& cut) {
        if (cut.cause != TransferCut::Cause::no_answer) throw;
        // Memory protect keeps every tone out of the instrument, the edit
        // buffer's too, without a word: the first line, which a view shows
        // alone, names it.
        TransferCut asked = cut;
        asked.question = "Is memory protect on?";
        throw asked;
    }
}

}  // namespace czlib
