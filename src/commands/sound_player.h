#pragma once
// Hearing tones on this computer from a view that keeps its keys: a player
// thread renders the tone block by block, a little ahead of what is heard,
// and hands the blocks to the SoundOutput; a new tone or a stop cuts the
// sound at once. The views see only TonePlayer; tests give them a double.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "core/sound_output.h"
#include "core/tone.h"
#include "synth/engine.h"
#include "synth/wav.h"

namespace czlib {

class TonePlayer {
public:
    virtual ~TonePlayer() = default;
    // Starts `tone` at once, cutting off whatever plays; returns at once.
    virtual void play(const Tone& tone) = 0;
    // Cuts off whatever plays; returns at once.
    virtual void stop() = 0;
    // Why the sound output stopped playing, once; empty while it plays.
    virtual std::string take_failure() = 0;
};

// How a tone auditioned here is played: C4 at velocity 100, the key held for
// a second, the release heard until it dies away, at most ten seconds.
inline constexpr int audition_note = 60;
inline constexpr int audition_velocity = 100;
inline constexpr std::int64_t audition_hold = synth::chip_rate;
inline constexpr std::int64_t audition_most = 10 * synth::chip_rate;

// The samples rendered and handed on at a time: 10 ms, so that a stop is
// noticed within a block.
inline constexpr std::size_t sound_block = synth::chip_rate / 100;

// How much of a performance is played, and at what rate.
struct Streaming {
    std::int64_t most = 0;        // the most samples at 40 kHz
    bool to_most = false;         // all of them: silence after the sound has died away
    int rate = synth::chip_rate;  // the output's, resampled block by block
};

// Renders `performance` block by block into `output` as `streaming` says,
// until it is finished or `stopped` says so before a block; then whatever is
// queued is dropped, unheard. Returns the samples played at 40 kHz, none when
// stopped. Throws SoundError.
std::optional<std::int64_t> play_in_blocks(synth::Performance& performance, SoundOutput& output, const Streaming& streaming,
                                           const std::function<bool()>& stopped);

// The TonePlayer on a thread of its own over `output` (opened at the chip's
// rate), playing by `rules`.
class SoundPlayer : public TonePlayer {
public:
    SoundPlayer(std::unique_ptr<SoundOutput> output, synth::Rules rules);
    ~SoundPlayer() override;
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    void play(const Tone& tone) override;
    void stop() override;
    std::string take_failure() override;

private:
    void run();

    std::unique_ptr<SoundOutput> output_;  // used on the thread alone
    synth::Rules rules_;
    std::mutex mutex_;
    std::condition_variable asked_;
    std::optional<Tone> next_;           // the tone to start
    std::atomic<std::uint64_t> asks_{0};  // play and stop calls so far: a change cuts the sound
    bool quit_ = false;
    std::string failure_;
    std::thread thread_;
};

}  // namespace czlib
