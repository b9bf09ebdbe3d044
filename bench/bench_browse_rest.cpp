// The browse view under a held arrow key: how many tones go to the edit
// buffer while the key repeats (the goal: none), how long after the key is
// let go the tone the cursor rests on is sent, and the processor share of the
// whole run, resting included (the goal: under 1 %, the waits sleep in poll).
//
//   bench_browse_rest [REPEATS [REPEAT_MS]]   (default 60 repeats 33 ms apart,
//                                              a key held for two seconds)

#include <poll.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <stdexcept>
#include <vector>

#include "commands/audition.h"
#include "commands/browse_view.h"
#include "core/console.h"
#include "core/errors.h"
#include "link/mpu.h"
#include "sim/sim_port.h"
#include "store/patch_bank.h"
#include "support/temp_dir.h"
#include "support/test_writer.h"

#include "bench_bounds.h"
#include "keys_on_time.h"

namespace {

using namespace czlib;
using Clock = std::chrono::steady_clock;
using bench::KeysOnTime;

double cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
    const int repeats = argc > 1 ? std::atoi(argv[1]) : 60;
    const int repeat_ms = argc > 2 ? std::atoi(argv[2]) : 33;
    if (repeats < 1 || repeat_ms < 1) {
        std::fprintf(stderr, "usage: bench_browse_rest [REPEATS [REPEAT_MS]]\n");
        return 2;
    }
    try {
        czlib::testing::TempDir dir;
        std::vector<Tone> records(static_cast<std::size_t>(repeats) + 10);
        for (std::size_t i = 0; i < records.size(); ++i) records[i].fill(static_cast<std::uint8_t>(i + 1));
        write_records(testing::writer(), RecordIndex(0), records);

        std::unique_ptr<MpuPort> port = open_sim_port("sim:paced");
        mpu_reset(*port);
        KeysOnTime keys;
        const auto start = Clock::now();
        const auto first_key = start + std::chrono::milliseconds(600);
        const auto last_key = first_key + std::chrono::milliseconds(repeat_ms) * (repeats - 1);
        for (int i = 0; i < repeats; ++i) keys.at(first_key + std::chrono::milliseconds(repeat_ms) * i, Key::down);
        keys.at(last_key + std::chrono::seconds(1), 'q');

        Screen screen;
        Console console(screen, keys);
        Machine machine{console, *port};
        std::vector<Clock::time_point> sent_at;
        Audition audition = [&](const Tone& tone) {
            sent_at.push_back(Clock::now());
            audition_tone(machine, 0, tone);
        };
        NameTable names{};
        const double cpu_before = cpu_seconds();
        browse_patch_bank(machine, 0, names, 0, audition);
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        const double share = 100.0 * (cpu_seconds() - cpu_before) / wall;

        int while_held = 0;
        for (auto at : sent_at) while_held += at > first_key && at <= last_key;
        const auto after = sent_at.empty() || sent_at.back() <= last_key
                               ? -1.0
                               : std::chrono::duration<double, std::milli>(sent_at.back() - last_key).count();
        std::printf("%d repeats %d ms apart: %zu tones sent in all, %d while the key was held\n", repeats, repeat_ms,
                    sent_at.size(), while_held);
        std::printf("the tone the cursor rests on sent %.0f ms after the last repeat\n", after);
        std::printf("%.2f s wall, %.4f %% of it on the processor\n", wall, share);
        bench::Bounds bounds;
        bounds.exactly("tones sent while the key was held", while_held, 0);
        bounds.exactly("tones sent in all (where the view opens and where the cursor rests)",
                       static_cast<double>(sent_at.size()), 2);
        // The rest is 200 ms; a tenth of a second more would be felt as lag.
        bounds.at_least("the resting tone sent after the last repeat", after, 200, "ms");
        bounds.at_most("the resting tone sent after the last repeat", after, 300, "ms");
        bounds.at_most("processor share of the whole run", share, 1, "%");
        return bounds.exit_status();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "bench_browse_rest: %s\n", failure.what());
        return 1;
    }
}
