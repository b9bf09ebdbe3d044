#pragma once
// czlib at its menu in a real terminal, in a fresh working directory, with
// the simulated CZ-1 on MIDI channel 1 behind a pty that czlib opens as its
// MIDI port: the setting for the end-to-end runs of the transfer and
// library choices.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "e2e/simulated_instrument.h"
#include "e2e/terminal.h"
#include "core/tone.h"
#include "support/temp_dir.h"

namespace czlib::e2e {

class LibrarianSession : public ::testing::Test {
protected:
    // Starts the instrument (with the pty tool's `instrument_options`) and
    // czlib (with `options` besides the port), and waits for the choice prompt.
    void start(std::vector<std::string> instrument_options = {}, const std::vector<std::string>& options = {}) {
        instrument_ = std::make_unique<SimulatedInstrument>(dir_.path(), std::move(instrument_options));
        ASSERT_FALSE(instrument_->path().empty()) << instrument_->stop();
        TerminalRun run;
        run.directory = dir_.path();
        run.args = {"--midi=" + instrument_->path()};
        run.args.insert(run.args.end(), options.begin(), options.end());
        terminal_ = std::make_unique<Terminal>(run);
        ASSERT_TRUE(terminal_->wait_for_row(18, "Choice:")) << terminal_->screen();
    }

    // Types `keys` once `prompt` is on the screen.
    void answer(std::string_view prompt, std::string_view keys) {
        ASSERT_TRUE(terminal_->wait_for_text(prompt)) << "waiting for: " << prompt << "\n" << terminal_->screen();
        terminal_->send(keys);
    }

    void back_at_menu() { ASSERT_TRUE(terminal_->wait_for_row(18, "Choice:")) << terminal_->screen(); }

    // Menu choice 8, until the menu is back: a key typed before the scan
    // has ended would cut it short.
    void update_names() {
        terminal_->send("8");
        answer("Loading data from CZ", "");
        for (auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
             std::chrono::steady_clock::now() < give_up;) {
            terminal_->settle(std::chrono::milliseconds(50));
            if (terminal_->row(18) == "Choice:" && terminal_->screen().find("Loading") == std::string::npos) return;
        }
        ADD_FAILURE() << "the scan did not end\n" << terminal_->screen();
    }

    // Quits czlib; returns what the instrument says it did ("N downloads, M uploads").
    std::string quit() {
        terminal_->send("q");
        auto status = terminal_->wait_for_exit();
        EXPECT_TRUE(status && status->code == 0) << terminal_->screen();
        return instrument_->stop();
    }

    // The text of list cell i (0-63) as the screen shows it, label included.
    std::string cell(int i) const {
        std::string row = terminal_->row(2 + i % 22);
        std::size_t column = 26 * static_cast<std::size_t>(i / 22);
        std::string text = row.size() > column ? row.substr(column, 21) : "";
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }

    static std::string name_of(const Tone& tone) {
        std::string name(tone.begin() + name_offset, tone.end());
        name.erase(name.find_last_not_of(' ') + 1);
        return name;
    }

    std::string file(const std::string& name) const { return (dir_.path() / name).string(); }

    testing::TempDir dir_;
    std::unique_ptr<SimulatedInstrument> instrument_;
    std::unique_ptr<Terminal> terminal_;
};

}  // namespace czlib::e2e
