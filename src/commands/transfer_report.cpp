#include "commands/transfer_report.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "core/console.h"

namespace czlib {

namespace {

// The rows of the prompt area the silence checklist takes.
constexpr int hint_first_row = 23;
constexpr int hint_last_row = 25;
constexpr std::size_t screen_line = 79;

std::string hex(std::uint8_t byte) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", byte);
    return text;
}

std::string seconds_text(std::chrono::milliseconds time) {
    char text[32];
    if (time.count() % 1000 == 0)
        std::snprintf(text, sizeof text, "%lld second%s", static_cast<long long>(time.count() / 1000), time.count() == 1000 ? "" : "s");
    else
        std::snprintf(text, sizeof text, "%.1f seconds", static_cast<double>(time.count()) / 1000.0);
    return text;
}

std::string cause_text(const TransferCut& cut) {
    const bool upload = cut.way == TransferCut::Way::upload;
    switch (cut.cause) {
    case TransferCut::Cause::key_press:
        // An upload's whole tone went out, but a key came before the instrument's answer.
        return upload ? "Key pressed before the CZ-1 confirmed the tone. The name list was not changed."
                      : "Transfer cancelled by a key press. Nothing was changed.";
    case TransferCut::Cause::bad_answer:
        return "The CZ-1's answer was garbled at byte " + std::to_string(cut.at) + (cut.byte ? " (" + hex(*cut.byte) + ")" : "") +
               "; " + (upload ? "the name list was not changed." : "nothing was changed.");
    case TransferCut::Cause::port_failure: return "Transfer failed, nothing was changed: " + cut.port_reason;
    case TransferCut::Cause::no_answer: break;
    }
    std::string text = "No answer from the CZ-1 within " + seconds_text(cut.waited) + ".";
    for (const std::string& line : silence_checklist(cut.channel, cut.port_name)) text += "\n" + line;
    return text;
}

}  // namespace

std::string transfer_cut_text(const TransferCut& cut) {
    std::string text = cause_text(cut);
    if (!cut.question.empty()) text.insert(std::min(text.find('\n'), text.size()), " " + cut.question);
    return text + cut.afterword;
}

std::vector<std::string> silence_checklist(std::int16_t channel, const std::string& port_name) {
    return {
        "Check czlib: MIDI channel " + std::to_string(channel + 1) + ", port " + port_name + ".",
        "Check the CZ-1: MIDI on, SYSTEM EXCLUSIVE TONE DATA = ENA (DIS after power-on),",
        "memory protect off, not in operation-memory mode.",
    };
}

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

std::string offer_loss_text(const Offer& offer) {
    switch (offer.loss) {
    case Offer::Loss::none: break;
    case Offer::Loss::stopped_part_way: return "the CZ-1 stopped sending part way";
    case Offer::Loss::broken_off: return "the CZ-1 broke the tone off";
    case Offer::Loss::given_up: return "the CZ-1 gave the offer up before it was answered";
    case Offer::Loss::not_a_tone: return offer.tone_fault.reason;
    }
    return {};
}

}  // namespace czlib
