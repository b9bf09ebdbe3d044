#pragma once
// What people read about the exchanges with the instrument, beside what each
// command says of its own work.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/machine.h"
#include "link/mpu.h"
#include "link/panel_offer.h"
#include "link/transfer.h"

namespace czlib {
class Console;
}

namespace czlib {

// What a person reads of a transfer cut short: its cause and what was cut
// (lines apart by '\n': the first says what happened, those after it what to
// check), with the question its callers added; a name scan's cut says where
// it stopped, what cut it and which names it had stored, in one sentence each.
std::string transfer_cut_text(const TransferCut& cut);

// What a person reads of an interface that did not take the reset ("MIDI
// port sim: the interface did not acknowledge the reset command within 2 seconds").
std::string reset_unanswered_text(const ResetUnanswered& failure);

// Resets the interface behind `port` into UART mode (mpu_reset); one that
// does not take it throws PortError with reset_unanswered_text.
void reset_interface(MpuPort& port);

// Why an offer from the panel brought no tone, as listen says it.
std::string offer_loss_text(const Offer& offer);

// What to check when the instrument keeps silent at `exchange` through
// `port_name`, in lines: czlib's channel and port; the settings that silence
// the model; what the location asked for tells, where it tells something (a
// cartridge memory, a preset as a target); and, where the model is not known
// to take the form the exchange took, that form and the other one to try.
std::vector<std::string> silence_checklist(const SilenceWatch::Exchange& exchange, const std::string& port_name);

// "the CZ-1 answered on channel 3" (the instrument `model`), the first time
// it is asked for after the link noted an answer on another channel than
// czlib's; nothing otherwise.
std::optional<std::string> unsaid_answer_channel(AnswerChannelNote& note, const cz::ModelInfo& model);

// What to check while the instrument keeps silent, in the prompt area of
// `console` (rows 23-25, lines of at most 79 characters), cleared when the
// silence is over; `port_name` is the port czlib talks through.
class PromptAreaSilenceHint : public SilenceWatch {
public:
    PromptAreaSilenceHint(Console& console, std::string port_name) : console_(console), port_name_(std::move(port_name)) {}
    void silent(const SilenceWatch::Exchange& exchange) override;
    void over() override;

private:
    Console& console_;
    std::string port_name_;
};

}  // namespace czlib
