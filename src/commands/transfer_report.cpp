#include "commands/transfer_report.h"

namespace czlib {

std::optional<std::string> unsaid_answer_channel(AnswerChannelNote& note) {
    std::optional<std::int16_t> channel = note.unsaid();
    if (!channel) return std::nullopt;
    return "the CZ-1 answered on channel " + std::to_string(*channel + 1);
}

}  // namespace czlib
