// The two forms of the exchange timed on the simulated interface paced at
// 31,250 baud in both directions: for a tone of each form (the CZ-1's 144
// bytes, the CZ-101 family's 128), a download and an upload in the combined
// and the stepwise form, the time per tone beside the wire time of the bytes
// that crossed (320 us each, both directions counted).
//
//   bench_exchange_form [TONES]    TONES exchanges of each kind (default 32)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "core/models.h"
#include "link/mpu.h"
#include "link/transfer.h"
#include "sim/sim_cz1.h"
#include "sim/sim_mpu.h"
#include "support/screen_console.h"

#include "bench_bounds.h"

namespace {

using namespace czlib;

const double byte_seconds = std::chrono::duration<double>(midi_byte_time).count();

struct Timed {
    double per_tone = 0;  // seconds
    double wire = 0;      // seconds of wire time per tone, both directions
};

Timed time_exchanges(cz::Model model, Handshake handshake, bool upload, int tones) {
    SimCz1 instrument(SimCz1::Settings{.model = model});
    SimMpu sim(&instrument, SimMpu::Options{.paced = true});
    mpu_reset(sim);
    ScreenConsole keyboard(60000);  // nobody touches it
    Machine machine{keyboard, sim, AnswerWait{.limit = std::chrono::seconds(5)}};
    machine.instrument = model;
    machine.handshake = handshake;
    const cz::ModelInfo& info = cz::model_info(model);
    const std::size_t crossed_before = sim.record().sent.size() + sim.record().received.size();
    const Tone tone = SimCz1::generated_tone(9);
    NameTable names{};
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < tones; ++i) {
        const auto pp = static_cast<std::int16_t>(info.memories.first + i % info.memories.count);
        if (upload) {
            cz_send_tone(machine, 0, pp, tone, names);
        } else {
            Tone received{};
            cz_request_tone(machine, 0, pp, received);
        }
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::size_t crossed = sim.record().sent.size() + sim.record().received.size() - crossed_before;
    return {elapsed / tones, static_cast<double>(crossed) * byte_seconds / tones};
}

}  // namespace

int main(int argc, char** argv) {
    const int tones = argc > 1 ? std::max(1, std::atoi(argv[1])) : 32;
    std::printf("exchange forms on a paced simulated port, %d tones each (ms per tone; wire time of the bytes that crossed)\n",
                tones);
    // Either form is to take at most 5 % more than the wire time of what
    // crossed: the bytes, not the program, set the pace.
    constexpr double most_over_wire = 1.05;
    bench::Bounds bounds;
    try {
        for (cz::Model model : {cz::Model::cz1, cz::Model::cz101}) {
            for (bool upload : {false, true}) {
                const Timed combined = time_exchanges(model, Handshake::combined, upload, tones);
                const Timed stepwise = time_exchanges(model, Handshake::stepwise, upload, tones);
                const std::string what = std::string(cz::model_info(model).name) + (upload ? " upload" : " download");
                std::printf("%-16s combined %.2f ms, stepwise %.2f ms (+%.2f ms, x%.3f); wire %.2f ms, %.2f ms\n",
                            what.c_str(), 1000 * combined.per_tone, 1000 * stepwise.per_tone,
                            1000 * (stepwise.per_tone - combined.per_tone), stepwise.per_tone / combined.per_tone,
                            1000 * combined.wire, 1000 * stepwise.wire);
                bounds.at_most(what + ", combined / wire", combined.per_tone / combined.wire, most_over_wire);
                bounds.at_most(what + ", stepwise / wire", stepwise.per_tone / stepwise.wire, most_over_wire);
            }
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "bench_exchange_form: %s\n", failure.what());
        return 1;
    }
    return bounds.exit_status();
}
