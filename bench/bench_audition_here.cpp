// Tones heard on this computer from browse and the editor: from the moment
// the keys rest to the first samples reaching the sound device, against the
// rest each view waits (browse's 200 ms, the editor's 150 ms): the goal, at
// most 30 ms more. The sound device is a stand-in that takes samples at the
// pace of a real one (40 kHz, 100 ms queued ahead) and notes when each tone's
// first samples arrive; the player thread, the engine and the views are the
// program's own.
//
//   bench_audition_here [REPEATS]   (default 30 key repeats 33 ms apart)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "commands/browse_view.h"
#include "commands/sound_player.h"
#include "core/console.h"
#include "editor/editor_view.h"
#include "sim/sim_cz1.h"
#include "sim/sim_port.h"
#include "store/patch_bank.h"
#include "support/temp_dir.h"
#include "support/test_writer.h"

#include "bench_bounds.h"
#include "keys_on_time.h"

namespace {

using namespace czlib;
using bench::KeysOnTime;

// Takes samples as a device does: at 40 kHz, at most 100 ms ahead of what
// has been heard; notes when the first samples of each tone (after a drop) came.
class PacedSound : public SoundOutput {
public:
    explicit PacedSound(std::vector<Clock::time_point>& first_samples, std::mutex& mutex)
        : first_samples_(first_samples), mutex_(mutex) {}

    void play(std::span<const std::int16_t> samples) override {
        const Clock::time_point now = Clock::now();
        if (!started_) {
            started_ = now;
            std::lock_guard lock(mutex_);
            first_samples_.push_back(now);
        }
        queued_ += static_cast<std::int64_t>(samples.size());
        const auto heard_by = *started_ + std::chrono::microseconds((queued_ - ahead) * 1'000'000 / synth::chip_rate);
        std::this_thread::sleep_until(heard_by);
    }
    void finish() override {}
    void drop() override {
        started_.reset();
        queued_ = 0;
    }

private:
    static constexpr std::int64_t ahead = synth::chip_rate / 10;
    std::vector<Clock::time_point>& first_samples_;
    std::mutex& mutex_;
    std::optional<Clock::time_point> started_;
    std::int64_t queued_ = 0;
};

double ms(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

// The first samples that came after `after`, if any.
std::optional<Clock::time_point> first_after(const std::vector<Clock::time_point>& times, std::mutex& mutex, Clock::time_point after) {
    std::lock_guard lock(mutex);
    for (Clock::time_point time : times)
        if (time > after) return time;
    return std::nullopt;
}

int count_between(const std::vector<Clock::time_point>& times, std::mutex& mutex, Clock::time_point from, Clock::time_point to) {
    std::lock_guard lock(mutex);
    int count = 0;
    for (Clock::time_point time : times) count += time > from && time <= to;
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    const int repeats = argc > 1 ? std::atoi(argv[1]) : 30;
    if (repeats < 1) {
        std::fprintf(stderr, "usage: bench_audition_here [REPEATS]\n");
        return 2;
    }
    constexpr auto repeat = std::chrono::milliseconds(33);
    try {
        czlib::testing::TempDir dir;
        std::vector<Tone> records;
        for (int i = 0; i < repeats + 10; ++i) records.push_back(SimCz1::generated_tone(i % 64));
        write_records(testing::writer(), RecordIndex(0), records);
        bench::Bounds bounds;

        // Browse: a held arrow key, then the rest.
        {
            std::vector<Clock::time_point> first_samples;
            std::mutex mutex;
            SoundPlayer player(std::make_unique<PacedSound>(first_samples, mutex), synth::Rules::cz1);
            std::unique_ptr<MpuPort> port = open_sim_port("sim");
            KeysOnTime keys;
            const auto first_key = Clock::now() + std::chrono::milliseconds(600);
            const auto last_key = first_key + repeat * (repeats - 1);
            for (int i = 0; i < repeats; ++i) keys.at(first_key + repeat * i, Key::down);
            keys.at(last_key + std::chrono::seconds(1), 'q');
            Screen screen;
            Console console(screen, keys);
            Machine machine{console, *port};
            NameTable names{};
            const Audition audition = [&](const Tone& tone) { player.play(tone); };
            const BrowseTiming timing{};
            browse_patch_bank(machine, 0, names, 0, audition, timing, {}, "this computer's sound output", true,
                              {[&] { player.stop(); }, true});
            const std::optional<Clock::time_point> heard = first_after(first_samples, mutex, last_key);
            const double after = heard ? ms(*heard - last_key) : -1;
            std::printf("browse: %d repeats %d ms apart; the resting tone's first samples %.1f ms after the last key "
                        "(rest %lld ms)\n",
                        repeats, static_cast<int>(repeat.count()), after, static_cast<long long>(timing.rest.count()));
            bounds.exactly("browse: tones begun while the key was held", count_between(first_samples, mutex, first_key, last_key), 0);
            bounds.at_most("browse: from the rest to the first samples, beyond the rest", after - double(timing.rest.count()), 30, "ms");
            bounds.at_least("browse: from the last key to the first samples", after, double(timing.rest.count()), "ms");
        }

        // The editor: a change, then the rest.
        {
            std::vector<Clock::time_point> first_samples;
            std::mutex mutex;
            SoundPlayer player(std::make_unique<PacedSound>(first_samples, mutex), synth::Rules::cz1);
            KeysOnTime keys;
            const auto change = Clock::now() + std::chrono::milliseconds(600);
            keys.at(change - std::chrono::milliseconds(1), 'l');  // from the name to the line select
            keys.at(change, '+');
            keys.at(change + std::chrono::seconds(1), 'q');
            keys.at(change + std::chrono::seconds(1), 'y');
            Screen screen;
            Console console(screen, keys);
            EditorModel model(EditorSetup{records.front(), RecordIndex::from_number(1), "record 1", {}, true});
            EditorActions actions{
                .hear = [&](const Tone& tone) { player.play(tone); },
                .write = [](const Tone&, std::optional<RecordIndex> record, const Tone&) { return record.value_or(RecordIndex(0)); },
                .send_to_memory = [](const Tone&, int) { return std::string(); },
                .hush = [&] { player.stop(); },
            };
            run_editor(console, model, actions);
            if (!model.dirty()) throw Error("the change was not made");
            const std::optional<Clock::time_point> heard = first_after(first_samples, mutex, change);
            const double after = heard ? ms(*heard - change) : -1;
            std::printf("editor: the changed tone's first samples %.1f ms after the change (rest %lld ms)\n", after,
                        static_cast<long long>(send_rest.count()));
            bounds.at_most("editor: from the rest to the first samples, beyond the rest", after - double(send_rest.count()), 30, "ms");
            bounds.at_least("editor: from the change to the first samples", after, double(send_rest.count()), "ms");
        }
        return bounds.exit_status();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "bench_audition_here: %s\n", failure.what());
        return 1;
    }
}
