#include "commands/sound_player.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace czlib {

bool play_in_blocks(synth::Performance& performance, SoundOutput& output, std::int64_t most,
                    const std::function<bool()>& stopped) {
    std::vector<std::int16_t> block(sound_block);
    while (!performance.finished() && performance.position() < most) {
        if (stopped()) {
            output.drop();
            return false;
        }
        const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(block.size(), most - performance.position()));
        const std::size_t rendered = performance.render(std::span(block).first(wanted));
        if (rendered == 0) break;
        output.play(std::span(block).first(rendered));
    }
    return true;
}

bool play_samples_in_blocks(std::span<const std::int16_t> samples, SoundOutput& output, const std::function<bool()>& stopped) {
    for (std::size_t at = 0; at < samples.size(); at += sound_block) {
        if (stopped()) {
            output.drop();
            return false;
        }
        output.play(samples.subspan(at, std::min(sound_block, samples.size() - at)));
    }
    return true;
}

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
        handled = asks_;
        if (quit_) return;
        const std::optional<Tone> tone = std::exchange(next_, std::nullopt);
        lock.unlock();
        std::string failure;
        try {
            // What the last tone left queued goes before the next is begun.
            output_->drop();
            if (tone) {
                synth::Performance performance(*tone, {{audition_note, audition_velocity, 0, audition_hold}}, {440.0, rules_});
                play_in_blocks(performance, *output_, audition_most, [&] { return asks_ != handled; });
            }
        } catch (const SoundError& error) {
            failure = error.what();
        }
        lock.lock();
        if (!failure.empty()) failure_ = failure;
    }
}

}  // namespace czlib
