#include "link/mpu.h"

#include <chrono>

#include "core/key_source.h"
#include "core/errors.h"
#include "core/mpu_port.h"
#include "core/wire.h"

namespace czlib {

namespace {

constexpr auto answer_limit = std::chrono::seconds(2);

[[noreturn]] void no_answer(MpuPort& port, ResetUnanswered::Step step) { throw ResetUnanswered(step, port.name(), answer_limit); }

}  // namespace

void mpu_reset(MpuPort& port) {
    auto deadline = port.now() + answer_limit;
    // Steps 1 and 2: the reset command, written again whenever the interface is
    // ready, until the data port yields the acknowledge.
    for (;;) {
        bool written = !(port.read_status() & mpu::transmit_busy);
        if (written) port.write_command(mpu::reset_command);
        bool answered = !(port.read_status() & mpu::receive_empty);
        if (port.read_data() == mpu::acknowledge) break;
        if (port.now() >= deadline) no_answer(port, ResetUnanswered::Step::reset_acknowledge);
        // After a wrong answer the reset goes out again at once; with no answer
        // yet, sleep until one can have come or the interface can take the command.
        if (!answered) port.wait(written ? WaitFor::received : WaitFor::transmit_ready, nullptr, deadline);
    }
    while (port.read_status() & mpu::transmit_busy) {
        if (port.now() >= deadline) no_answer(port, ResetUnanswered::Step::uart_mode_busy);
        port.wait(WaitFor::transmit_ready, nullptr, deadline);
    }
    port.write_command(mpu::uart_mode_command);
    while (port.read_data() != mpu::acknowledge) {
        if (port.now() >= deadline) no_answer(port, ResetUnanswered::Step::uart_mode_acknowledge);
        port.wait(WaitFor::received, nullptr, deadline);
    }
}

void mpu_put_message(InstrumentLink& machine, std::span<const std::uint8_t> bytes) { machine.port.write_message(bytes); }

Reception mpu_receive(InstrumentLink& machine, std::optional<Clock::time_point> deadline) {
    MpuPort& port = machine.port;
    bool waited = false;
    for (;;) {
        if (!(port.read_status() & mpu::receive_empty)) {
            std::uint8_t byte = port.read_data();
            if (cz::is_real_time(byte)) continue;
            return {Reception::Kind::byte, byte};
        }
        // The wait returns at once for a key already waiting, so the keyboard
        // is asked only once a wait has brought no byte.
        if (waited && machine.keys.key_waiting()) return {Reception::Kind::key};
        if (deadline && port.now() >= *deadline) return {Reception::Kind::silence};
        port.wait(WaitFor::received, &machine.keys, deadline);
        waited = true;
    }
}

}  // namespace czlib
