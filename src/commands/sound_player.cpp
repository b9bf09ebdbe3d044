/*
 * Renders a tone into samples block by block and hands them to a SoundOutput, on a thread that
 * SoundPlayer owns. The play and stop calls only leave a request under the mutex, raise asks_ and
 * wake the thread; run takes the newest request and plays it through play_in_blocks. The same
 * counter, compared with the value run last handled, tells play_in_blocks before a block that a
 * newer request has come. A SoundError's text waits in failure_ until take_failure collects it.
 */
#include "commands/sound_player.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace czlib {

std::optional<std::int64_t> play_in_blocks(synth::Performance& performance, SoundOutput& output, const Streaming& streaming,
                                           const std::function<bool()>& stopped) {
    synth::Resampler resampler(synth::chip_rate, streaming.rate);
    std::vector<std::int16_t> block(sound_block);
    std::int64_t played = 0;
    while (played < streaming.most && (streaming.to_most || !performance.finished())) {
        if (stopped()) {
            output.drop();
            return std::nullopt;
        }
        // The last block is cut to what is left: with a limit of 1000 samples and blocks of 400,
        // the requests are 400, 400 and 200.
        const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(block.size(), streaming.most - played));
        std::size_t made = performance.render(std::span(block).first(wanted));
        if (streaming.to_most) {
            std::fill(block.begin() + static_cast<std::ptrdiff_t>(made), block.begin() + static_cast<std::ptrdiff_t>(wanted), 0);
            made = wanted;
        }
        if (made == 0) break;
        played += static_cast<std::int64_t>(made);
        const bool last = played >= streaming.most || (!streaming.to_most && performance.finished());
        const std::vector<std::int16_t> out = resampler.resample(std::span(block).first(made), last);
        if (!out.empty()) output.play(out);
    }
    return played;
}

// Relies on thread_ being declared last: members are built in declaration order, so run finds the
// mutex, the counter and the output ready.
SoundPlayer::SoundPlayer(std::unique_ptr<SoundOutput> output, synth::Rules rules)
    : output_(std::move(output)), rules_(rules), thread_([this] { run(); }) {}

SoundPlayer::~SoundPlayer() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        ++asks_;
    }
    asked_.notify_one();
    thread_.join();
}

void SoundPlayer::play(const Tone& tone) {
    {
        std::lock_guard lock(mutex_);
        next_ = tone;
        ++asks_;
    }
    asked_.notify_one();
}

void SoundPlayer::stop() {
    {
        std::lock_guard lock(mutex_);
        next_.reset();
        ++asks_;
    }
    asked_.notify_one();
}

std::string SoundPlayer::take_failure() {
    std::lock_guard lock(mutex_);
    return std::exchange(failure_, {});
}

void SoundPlayer::run() {
    std::uint64_t handled = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        asked_.wait(lock, [&] { return asks_ != handled; });
        // Asks made while a tone was playing count as one here: only the newest next_ is left to
        // act on.
        handled = asks_;
        if (quit_) return;
        const std::optional<Tone> tone = std::exchange(next_, std::nullopt);
        // Rendering runs without the mutex, so that play and stop need not wait for the tone to
        // end.
        lock.unlock();
        std::string failure;
        try {
            // What the last tone left queued goes before the next is begun.
            output_->drop();
            if (tone) {
                synth::Performance performance(*tone, {{audition_note, audition_velocity, 0, audition_hold}}, {440.0, rules_});
                play_in_blocks(performance, *output_, {audition_most}, [&] { return asks_ != handled; });
            }
        } catch (const SoundError& error) {
            failure = error.what();
        }
        lock.lock();
        if (!failure.empty()) failure_ = failure;
    }
}

}  // namespace czlib
