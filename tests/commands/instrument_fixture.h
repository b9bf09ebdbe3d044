#pragma once
// The verbs that talk to the instrument, run against the simulated CZ-1 (on
// MIDI channel 1) behind the simulated interface, with captured output
// streams and an in-memory keyboard, in a fresh current directory.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "commands/verbs/verbs.h"
#include "link/mpu.h"
#include "shell/command_line.h"
#include "sim/sim_cz1.h"
#include "support/probed_sim_mpu.h"
#include "support/screen_console.h"
#include "support/temp_dir.h"

namespace czlib::testing {

struct InstrumentSurroundings : VerbSurroundings {
    // Both streams as a terminal, where reports are broken to fit 80 columns.
    InstrumentSurroundings() {
        verbs::set_terminal(out_text, true);
        verbs::set_terminal(err_text, true);
    }
    // Standard output into a pipe, read by a script: each row one whole line.
    void out_into_a_pipe() { verbs::set_terminal(out_text, false); }
    std::ostream& out() override { return out_text; }
    std::ostream& err() override { return err_text; }
    bool input_is_terminal() override { return input_terminal; }
    Machine connect() override {
        mpu_reset(sim);
        if (signal_keyboard) signal_console.emplace(keyboard.screen(), *signal_keyboard);
        return machine_on(signal_keyboard ? *signal_console : keyboard, sim, AnswerWait{std::chrono::milliseconds(300), std::nullopt});
    }
    Machine connect_full_screen(PortUse) override { return connect(); }
    FileSteps& file_steps() override { return steps ? *steps : plain_file_steps(); }
    // The simulated instrument becomes `model` as it is at power-on, and the
    // verbs are told that is the model at the other end.
    void play(cz::Model model) {
        cz1 = SimCz1(SimCz1::Settings{.model = model});
        instrument = model;
    }

    SimCz1 cz1;
    ProbedSimMpu sim{&cz1, on_own_clock()};
    ScreenConsole keyboard{20};
    KeySource* signal_keyboard = nullptr;  // a keyboard that takes signals, instead of `keyboard`'s
    std::optional<Console> signal_console;  // `keyboard`'s screen with `signal_keyboard`
    std::ostringstream out_text, err_text;
    bool input_terminal = false;
    FileSteps* steps = nullptr;  // what the verbs' changes pass through, when not the plain steps
};

struct InstrumentVerbs : ::testing::Test {
    // Runs one verb; the instrument and its keyboard stay for the next run.
    int run(const std::vector<std::string>& arguments) {
        surroundings.out_text.str("");
        surroundings.err_text.str("");
        return run_verb(arguments, surroundings);
    }
    std::string out() const { return surroundings.out_text.str(); }
    std::string err() const { return surroundings.err_text.str(); }
    SimCz1& cz1() { return surroundings.cz1; }

    TempDir directory;
    InstrumentSurroundings surroundings;
};

}  // namespace czlib::testing
