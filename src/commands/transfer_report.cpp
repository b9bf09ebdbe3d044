#include "commands/transfer_report.h"

#include <vector>

#include "core/console.h"
#include "link/transfer.h"

namespace czlib {

namespace {

// The rows of the prompt area the silence checklist takes.
constexpr int hint_first_row = 23;
constexpr int hint_last_row = 25;
constexpr std::size_t screen_line = 79;

}  // namespace

void PromptAreaSilenceHint::silent(std::int16_t channel) {
    std::vector<std::string> lines = silence_checklist(channel, port_name_);
    lines.front() = "No answer from the CZ-1 yet. " + lines.front();
    lines.back() += " A key stops the wait.";
    console_.clear_rows(hint_first_row, hint_last_row);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        console_.move_to(1, hint_first_row + static_cast<int>(i));
        console_.print(lines[i].substr(0, screen_line));
    }
}

void PromptAreaSilenceHint::over() { console_.clear_rows(hint_first_row, hint_last_row); }

std::optional<std::string> unsaid_answer_channel(AnswerChannelNote& note) {
    std::optional<std::int16_t> channel = note.unsaid();
    if (!channel) return std::nullopt;
    return "the CZ-1 answered on channel " + std::to_string(*channel + 1);
}

}  // namespace czlib
