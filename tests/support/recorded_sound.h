#pragma once
// Test doubles of this computer's sound: a SoundOutput that keeps what it is
// given, and a TonePlayer that keeps what it is asked to play.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "commands/sound_player.h"
#include "core/sound_output.h"

namespace czlib::testing {

// What reached the outputs it opened: the samples in order and the drops
// between them. A player thread writes it while the test reads it.
class SoundRecord {
public:
    struct Heard {
        std::vector<std::int16_t> samples;
        std::vector<std::size_t> drops;  // the number of samples played before each drop
        bool finished = false;
        std::vector<std::string> opened;  // "DEVICE at RATE"
    };

    Heard heard() const {
        std::lock_guard lock(mutex_);
        return heard_;
    }
    // Waits until `done` holds of what was heard. The limit is no timing: a
    // player that never gets there is a fault, reported as false.
    bool wait_until(const std::function<bool(const Heard&)>& done) const {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return done(heard_); });
    }
    template <typename Change>
    void change(Change change) {
        {
            std::lock_guard lock(mutex_);
            change(heard_);
        }
        changed_.notify_all();
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    Heard heard_;
};

// Keeps what it is given in `record`, which outlives it.
class RecordedSound : public SoundOutput {
public:
    explicit RecordedSound(SoundRecord& record) : record_(record) {}
    void play(std::span<const std::int16_t> samples) override {
        record_.change([&](SoundRecord::Heard& heard) { heard.samples.insert(heard.samples.end(), samples.begin(), samples.end()); });
    }
    void finish() override {
        record_.change([](SoundRecord::Heard& heard) { heard.finished = true; });
    }
    void drop() override {
        record_.change([](SoundRecord::Heard& heard) { heard.drops.push_back(heard.samples.size()); });
    }

private:
    SoundRecord& record_;
};

// A TonePlayer that keeps the calls: "play NAME" (the tone's name, printable) and "stop".
class RecordedPlayer : public TonePlayer {
public:
    void play(const Tone& tone) override { calls.push_back("play " + printable_name(tone)); }
    void stop() override { calls.push_back("stop"); }
    std::string take_failure() override { return std::exchange(failure, {}); }

    std::vector<std::string> calls;
    std::string failure;  // what take_failure gives once
};

}  // namespace czlib::testing
