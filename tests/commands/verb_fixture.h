#pragma once
// Verbs run in a fresh directory against the simulated CZ-1, with an
// in-memory keyboard and captured output streams.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "commands/verbs/verbs.h"
#include "core/wire.h"
#include "link/mpu.h"
#include "shell/command_line.h"
#include "sim/sim_cz1.h"
#include "store/patch_bank.h"
#include "support/probed_sim_mpu.h"
#include "support/recorded_sound.h"
#include "support/screen_console.h"
#include "support/temp_dir.h"

namespace czlib::testing {

using Bytes = std::vector<std::uint8_t>;

// The simulated CZ-1 behind the simulated interface, an in-memory keyboard
// and captured output streams.
struct TestSurroundings : VerbSurroundings {
    explicit TestSurroundings(int cz1_channel, cz::Model model = cz::Model::cz1)
        : cz1(SimCz1::Settings{.channel = cz1_channel, .model = model}), sim(&cz1) {
        instrument = model;
        set_terminal(true);
    }

    std::ostream& out() override { return out_text; }
    std::ostream& err() override { return err_text; }
    // Both streams as a terminal, where reports are broken to fit 80 columns
    // and a progress bar redraws itself (as they start), or as a file or a pipe.
    void set_terminal(bool terminal) {
        verbs::set_terminal(out_text, terminal);
        verbs::set_terminal(err_text, terminal);
    }
    bool input_is_terminal() override { return input_terminal; }
    std::chrono::milliseconds lock_wait() override { return lock_wait_time; }
    Machine connect() override {
        mpu_reset(sim);
        if (keyboard) other_console.emplace(screen_keyboard.screen(), *keyboard);
        return machine_on(keyboard ? *other_console : screen_keyboard, sim);
    }
    Machine connect_full_screen(PortUse) override { return connect(); }
    FileSteps& file_steps() override { return steps ? *steps : plain_file_steps(); }
    bool has_midi_port() const override { return port_found; }
    std::unique_ptr<SoundOutput> open_sound(const std::string& device, int rate) override {
        if (!sound_found) return VerbSurroundings::open_sound(device, rate);
        sound.change([&](SoundRecord::Heard& heard) { heard.opened.push_back(device + " at " + std::to_string(rate)); });
        return std::make_unique<RecordedSound>(sound);
    }
    std::unique_ptr<KeySource> stop_keys() override { return std::move(stop_keyboard); }

    SimCz1 cz1;
    ProbedSimMpu sim{nullptr, on_own_clock()};
    bool input_terminal = false;  // true: a person can be asked on standard input
    bool port_found = true;  // false: the full-screen verbs are told there is no MIDI port
    bool sound_found = false;  // true: open_sound gives an output that keeps what it is given in `sound`
    SoundRecord sound;
    std::unique_ptr<KeySource> stop_keyboard;  // what play's stop_keys gives, once
    ScreenConsole screen_keyboard{20};
    KeySource* keyboard = nullptr;  // another keyboard instead of screen_keyboard's
    std::optional<Console> other_console;  // screen_keyboard's screen with `keyboard`
    std::chrono::milliseconds lock_wait_time{2000};
    FileSteps* steps = nullptr;  // what the verbs' changes pass through, when not the plain steps
    std::ostringstream out_text, err_text;
};

struct Verbs : ::testing::Test {
    int run(std::vector<std::string> arguments, int cz1_channel = 1) {
        surroundings = std::make_unique<TestSurroundings>(cz1_channel, model);
        prepare(*surroundings);
        return run_verb(arguments, *surroundings);
    }
    std::string out() const { return surroundings->out_text.str(); }
    std::string err() const { return surroundings->err_text.str(); }

    // The model the next run's simulated instrument plays and czlib is told of.
    cz::Model model = cz::Model::cz1;
    // Called on the surroundings of the next run before it starts.
    std::function<void(TestSurroundings&)> prepare = [](TestSurroundings&) {};
    std::unique_ptr<TestSurroundings> surroundings;
    TempDir directory;
};

inline Bytes syx_of(const std::vector<Tone>& tones) {
    Bytes file;
    for (std::size_t i = 0; i < tones.size(); ++i) cz::append_tone_message(file, tones[i], 0, static_cast<std::uint8_t>(i));
    return file;
}

inline Tone record(int index) {
    std::optional<Tone> tone = read_patch(RecordIndex(index));
    EXPECT_TRUE(tone) << "record " << index + 1;
    return tone.value_or(Tone{});
}

}  // namespace czlib::testing
