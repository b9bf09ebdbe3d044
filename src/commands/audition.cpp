#include "commands/audition.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <variant>

#include "core/console.h"
#include "core/errors.h"
#include "link/transfer.h"
#include "store/collection.h"
#include "store/names_file.h"
#include "ui/console_routines.h"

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

// "memory 97 of the CZ-230S"
std::string memory_of(const cz::ModelInfo& model, std::uint8_t location) {
    return cz::location_text(model, location) + " of the " + std::string(model.name);
}

// Runs `send` on a machine whose keys are held back and whose wait is at most two seconds.
template <typename Send>
void held_back(Machine& machine, Send send) {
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
        send(held);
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

}  // namespace

AuditionPlace audition_place(const cz::ModelInfo& model, const std::optional<std::string>& memory) {
    const std::string name(model.name);
    if (model.edit_buffer) {
        if (memory) throw Error("the " + name + " plays tones in its edit buffer: --audition-memory is for a model without one");
        return {};
    }
    if (!memory)
        return {std::nullopt, "The " + name + " has no edit buffer: nothing heard; --audition-memory=N plays in N"};
    const auto named = cz::named_location(model, *memory);
    if (const std::string* reason = std::get_if<std::string>(&named)) throw Error("--audition-memory: " + *reason);
    const cz::NamedLocation& found = std::get<cz::NamedLocation>(named);
    if (found.use != cz::LocationUse::memory)
        throw Error("--audition-memory: " + memory_of(model, found.location) + " is only read from; audition in memories " +
                    cz::block_range(model.memories, " to "));
    return {found.location, ""};
}

std::string audition_memory_question(const cz::ModelInfo& model, const AuditionPlace& place) {
    return "Audition in " + memory_of(model, place.memory.value_or(0)) + ", overwriting the tone there? (Y/N) ";
}

AuditionPlace answered(const cz::ModelInfo& model, AuditionPlace place, bool yes) {
    if (!yes && place.memory)
        place.unheard = "Nothing heard: " + memory_of(model, *place.memory) + " is kept as it is";
    return place;
}

std::string audition_place_text(const cz::ModelInfo& model, const AuditionPlace& place) {
    if (place.memory) return memory_of(model, *place.memory);
    return "the " + std::string(model.name) + "'s edit buffer";
}

AuditionPlace ask_before_overwriting(Console& console, const cz::ModelInfo& model, AuditionPlace place) {
    if (!place.memory) return place;
    console.clear_screen();
    console.print("The " + std::string(model.name) + " has no edit buffer: each tone heard goes into " +
                  cz::location_text(model, *place.memory) + " and stays there.");
    console.move_to(1, 3);
    console.print(audition_memory_question(model, place));
    return answered(model, place, read_yes(console));
}

void audition_tone(Machine& machine, std::int16_t channel, const Tone& tone, const AuditionPlace& place, NameTable& names) {
    // Never to 0x60 on a model that stores whatever reaches it.
    if (!place.heard()) throw Error(place.unheard);
    if (!place.memory) return audition_tone(machine, channel, tone);
    held_back(machine, [&](Machine& held) { cz_send_tone(held, channel, *place.memory, tone, names); });
    // The memory holds the tone now: the name table says so, as after any send.
    const std::optional<int> entry = cz::memory_position(machine.model(), *place.memory);
    if (!entry || *entry >= memory_locations) return;
    CollectionWriter writer = lock_collection(names_file, [](const std::string&) { return false; });
    const MemoryIndex changed[] = {MemoryIndex(*entry)};
    save_name_entries(writer, names, changed);
}

void audition_tone(Machine& machine, std::int16_t channel, const Tone& tone) {
    held_back(machine, [&](Machine& held) { send_to_edit_buffer(held, channel, tone); });
}

void send_to_edit_buffer(InstrumentLink& machine, std::int16_t channel, const Tone& tone) {
    if (cz_send_to_edit_buffer(machine, channel, tone) == EditBufferSend::no_edit_buffer)
        throw Error("the " + std::string(machine.model().name) + " has no edit buffer to audition in");
}

}  // namespace czlib
