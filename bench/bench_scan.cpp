// A full scan of the 64 names against the simulated CZ-1 on a wire paced at
// the MIDI rate. Prints the elapsed time as a ratio to the time the wire
// itself needs (every byte of the exchange, both directions, at 320 us), and
// the processor time as a share of the elapsed time.
//
// Goals: ratio at most 1.02, processor share under 2%.

#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "link/mpu.h"
#include "store/names_file.h"
#include "link/name_scan.h"
#include "commands/names_command.h"
#include "commands/pickers.h"
#include "support/screen_console.h"
#include "sim/sim_cz1.h"
#include "sim/sim_mpu.h"

namespace {

double cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace czlib;
    int runs = argc > 1 ? std::atoi(argv[1]) : 3;

    // The scan writes CZPATCH.NAM; keep it out of the current directory.
    std::string dir = (std::filesystem::temp_directory_path() / "czlib-bench-XXXXXX").string();
    if (!::mkdtemp(dir.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);

    // Per tone: 7 + 2 + 1 bytes sent, 6 + 289 received.
    constexpr int bytes_per_tone = 10 + 6 + 289;
    const double wire_seconds =
        memory_locations * bytes_per_tone * std::chrono::duration<double>(midi_byte_time).count();

    int status = 0;
    for (int run = 1; run <= runs; ++run) {
        SimCz1 cz1;
        SimMpu sim(&cz1, SimMpu::Options{.paced = true});
        mpu_reset(sim);
        ScreenConsole keyboard(60000);  // nobody touches it
        Machine machine{keyboard, sim};
        NameTable names{};

        double cpu_before = cpu_seconds();
        auto start = std::chrono::steady_clock::now();
        scan_cz_names(machine, 0, names);
        double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        double cpu = cpu_seconds() - cpu_before;

        bool whole = cz1.counts().downloads == memory_locations;
        std::printf("run %d: %d tones in %.4f s, wire time %.4f s, ratio %.4f, cpu %.3f s = %.2f%% of elapsed%s\n", run,
                    cz1.counts().downloads, elapsed, wire_seconds, elapsed / wire_seconds, cpu, 100.0 * cpu / elapsed,
                    whole ? "" : "  (scan incomplete)");
        if (!whole) status = 1;
    }

    std::filesystem::current_path(previous);
    std::filesystem::remove_all(dir);
    return status;
}
