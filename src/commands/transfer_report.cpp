/*
 * Turns the outcome of an exchange with the instrument into text for people. A TransferCut goes
 * through transfer_cut_text, which words either a single transfer or a name scan and, when no
 * answer came, adds the silence checklist. That checklist is built once, in silence_checklist,
 * from the model's settings, the location asked for and the form of the exchange;
 * PromptAreaSilenceHint fits the same lines into three screen rows while the wait is still on. The
 * remaining functions word interface resets, lost offers and answers on another channel.
 */
#include "commands/transfer_report.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "core/console.h"
#include "core/models.h"
#include "core/numbering.h"
#include "core/wire.h"
#include "core/wrap_text.h"
#include "store/names_file.h"

namespace czlib {

namespace {

// The rows of the prompt area the silence checklist takes.
constexpr int hint_first_row = 23;
constexpr int hint_last_row = 25;
// Both end rows count: 25 - 23 + 1 = 3.
constexpr std::size_t hint_rows = hint_last_row - hint_first_row + 1;
constexpr std::size_t screen_line = 79;

// Whole seconds print without a decimal, with the singular for exactly one: 1000 ms gives "1
// second", 2000 ms "2 seconds", 1500 ms "1.5 seconds".
std::string seconds_text(std::chrono::milliseconds time) {
    char text[32];
    if (time.count() % 1000 == 0)
        std::snprintf(text, sizeof text, "%lld second%s", static_cast<long long>(time.count() / 1000), time.count() == 1000 ? "" : "s");
    else
        std::snprintf(text, sizeof text, "%.1f seconds", static_cast<double>(time.count()) / 1000.0);
    return text;
}

// The silence checklist of a cut for want of an answer, each line after a '\n'.
std::string checklist_lines(const TransferCut& cut) {
    // The '\n' goes before each line, not after it, so the result can be appended straight to the
    // sentence that says what happened, and the text ends without an empty line.
    std::string text;
    const SilenceWatch::Exchange exchange{.channel = cut.channel,
                                          .model = cut.model,
                                          .upload = cut.way == TransferCut::Way::upload,
                                          .location = cut.location,
                                          .form = cut.form,
                                          .usb_port = cut.usb_port,
                                          .heard_before = cut.heard_before};
    for (const std::string& line : silence_checklist(exchange, cut.port_name)) text += "\n" + line;
    return text;
}

// Words the cut of a transfer that is not a name scan. A non-empty sent_before names the last
// thing that went through before the cut, and the text then claims only that nothing after it was
// changed; when it is empty, the claim covers the whole transfer.
std::string cause_text(const TransferCut& cut) {
    const bool upload = cut.way == TransferCut::Way::upload;
    const std::string model = std::string(cz::model_info(cut.model).name);
    const bool before = !cut.sent_before.empty();
    const std::string unchanged = before ? "nothing after " + cut.sent_before + " was changed" : "nothing was changed";
    // Used for uploads, where the tone itself may already have gone out: without earlier sends,
    // the text vouches for the name list alone and not for the instrument's memory.
    const std::string names_unchanged = before ? unchanged : "the name list was not changed";
    switch (cut.cause) {
    case TransferCut::Cause::key_press:
        // An upload's whole tone went out, but a key came before the instrument's answer.
        if (before)
            return (upload ? "Key pressed before the " + model + " confirmed the tone; " : std::string("Transfer cancelled by a key press; ")) +
                   unchanged + ".";
        return upload ? "Key pressed before the " + model + " confirmed the tone. The name list was not changed."
                      : "Transfer cancelled by a key press. Nothing was changed.";
    case TransferCut::Cause::bad_answer:
        // Two reads of the same location disagreed, so the text names the location and the data
        // byte where they part, in place of one garbled byte.
        if (cut.second_read_differs)
            return "The " + model + " answered a second read of " + cz::location_text(cz::model_info(cut.model), cut.location) +
                   " with other bytes (from data byte " + std::to_string(cut.at) + "); " + unchanged +
                   ". Switch it off and on, and try again.";
        // The offending byte is shown in hex only when the cut recorded one; the position is given
        // either way.
        return "The " + model + "'s answer was garbled at byte " + std::to_string(cut.at) +
               (cut.byte ? " (" + cz::hex_byte(*cut.byte) + ")" : "") + "; " + (upload ? names_unchanged : unchanged) + ".";
    case TransferCut::Cause::port_failure: return "Transfer failed, " + unchanged + ": " + cut.port_reason;
    case TransferCut::Cause::stepwise_through_usb:
        return "Transfer failed, " + unchanged + ": MIDI port " + cut.port_name +
               " carries USB MIDI, which holds back the last byte of a stepwise request, so that exchange never "
               "completes there; use --handshake=combined or auto";
    case TransferCut::Cause::risky_form_declined:
        return "Nothing was sent to the " + model + ": through MIDI port " + cut.port_name +
               " it would get the combined exchange, which was not agreed to (y, or --yes in a script)";
    case TransferCut::Cause::named_answer:
        return "The instrument answered with a named tone, as only the CZ-1 does, though this collection is kept for the " + model + ": " +
               (before ? "nothing after " + cut.sent_before + " was stored" : std::string("nothing was stored")) +
               ". Give --instrument=cz1 if it is a CZ-1 (czlib identify finds out which it is).";
    // Leaves the switch for the wording below, the only one here that ends with the checklist.
    case TransferCut::Cause::no_answer: break;
    }
    // A count above 0 means the answer had begun: at 12 the text says it stopped after 12 bytes,
    // at 0 that there was no answer at all.
    const std::string text = cut.at > 0 ? "The " + model + "'s answer stopped part-way, after " + std::to_string(cut.at) +
                                              " bytes, before its end (F7): nothing more came within " + seconds_text(cut.waited) + "."
                                        : "No answer from the " + model + " within " + seconds_text(cut.waited) + ".";
    return text + checklist_lines(cut);
}

std::string form_name(cz::ExchangeForm form) { return form == cz::ExchangeForm::combined ? "combined" : "stepwise"; }

// The form the exchange took and the other one to try, where the model is not
// known to take the form it took (the CZ-1 takes the combined one).
std::vector<std::string> form_lines(const SilenceWatch::Exchange& exchange) {
    // An empty result means there is nothing to suggest. That happens only for the combined form
    // on a model whose report says it works; a stepwise exchange gets a line for any model.
    const cz::ModelInfo& info = cz::model_info(exchange.model);
    const std::string used = "Sent with the " + form_name(exchange.form) + " exchange";
    if (exchange.form == cz::ExchangeForm::combined) {
        if (cz::safe_exchange(info.model).combined == cz::CombinedReport::works) return {};
        // Comes before the plain USB case because it needs a stronger warning: the form that can
        // hang this model is also the only one the port carries, so the advice is to switch the
        // instrument off and on and to use another port.
        if (exchange.usb_port && cz::safe_exchange(info.model).combined == cz::CombinedReport::crashes)
            return {used + ", the only one USB MIDI carries;",
                    "it can hang the " + std::string(info.name) + ": switch it off and on; another port takes stepwise."};
        if (exchange.usb_port) return {used + ", the only one USB MIDI carries;", "through another port try --handshake=stepwise."};
        // Not a USB port, so the stepwise form can be tried on the same port.
        return {used + "; try --handshake=stepwise."};
    }
    // The usual advice to try the other form is withheld here, since the combined exchange would
    // hang this model.
    if (cz::safe_exchange(info.model).combined == cz::CombinedReport::crashes)
        return {used + "; the " + std::string(info.name) + " hangs on the combined one."};
    return {used + "; try --handshake=combined."};
}

// What the location asked for tells of the silence, where it tells something.
std::optional<std::string> location_line(const SilenceWatch::Exchange& exchange) {
    const cz::ModelInfo& info = cz::model_info(exchange.model);
    // The label and the use are looked up for the location the model reaches for the one asked,
    // which need not be the same number. Only the "nothing at location" line quotes the number as
    // it was asked for.
    const std::uint8_t reached = cz::reached_location(info, exchange.location);
    const std::string label = cz::location_label(info, reached);
    const std::string model = std::string(info.name);
    switch (cz::location_use(info, reached)) {
    case cz::LocationUse::cartridge:
        if (exchange.upload) return label + " is a cartridge memory: the " + model + " takes no tone there.";
        return label + " answers only with a cartridge in the " + model + "'s slot.";
    // A preset explains silence only for a send. It can be read, so a silent read of one gets no
    // line and the other checks stand alone.
    case cz::LocationUse::preset:
        if (exchange.upload) return label + " is a preset: the " + model + " takes no tone there.";
        return std::nullopt;
    case cz::LocationUse::none: return "The " + model + " has nothing at location " + cz::hex_byte(exchange.location) + ".";
    case cz::LocationUse::memory:
    case cz::LocationUse::edit_buffer: break;
    }
    return std::nullopt;
}

// What cut a name scan short, as the end of "The name scan stopped at memory 5: ...".
std::string scan_cause_text(const TransferCut& cut) {
    // Each cause is a fragment without a capital start or a full stop, because scan_cut_text sets
    // it after a colon and ends the sentence itself. Keep new cases in that shape.
    const std::string model = std::string(cz::model_info(cut.model).name);
    switch (cut.cause) {
    case TransferCut::Cause::key_press: return "a key was pressed";
    case TransferCut::Cause::bad_answer:
        return "the " + model + "'s answer was garbled at byte " + std::to_string(cut.at) +
               (cut.byte ? " (" + cz::hex_byte(*cut.byte) + ")" : "");
    case TransferCut::Cause::port_failure: return "the port failed (" + cut.port_reason + ")";
    case TransferCut::Cause::stepwise_through_usb:
        return "MIDI port " + cut.port_name + " carries USB MIDI, which never completes a stepwise exchange (use --handshake=combined or auto)";
    case TransferCut::Cause::risky_form_declined:
        return "the combined exchange through MIDI port " + cut.port_name + " was not agreed to (y, or --yes in a script)";
    case TransferCut::Cause::named_answer: return "the instrument answered with a named tone, as only the CZ-1 does (--instrument=cz1)";
    case TransferCut::Cause::no_answer: break;
    }
    return "no answer from the " + model + " within " + seconds_text(cut.waited);
}

// What a name scan cut short did and did not: the names it stored, numbered
// from the model's first memory, and where it stopped.
std::string scan_cut_text(const TransferCut& cut, int stored) {
    // Relies on the scan running upwards without gaps from the model's first memory, so the count
    // alone gives both the range and the stopping place. With a first number of 1 and 4 names
    // stored, it stopped at memory 5 and memories 1-4 were read.
    const int first = cz::model_info(cut.model).memories.first_number;
    std::string text = "The name scan stopped at memory " + std::to_string(first + stored) + ": " + scan_cause_text(cut) + ". ";
    if (stored == 0) return text + "No name was read: the names and " + names_file + " are as they were.";
    return text + (stored == 1 ? "The name of memory " + std::to_string(first) + " was"
                               : "The names of memories " + std::to_string(first) + "-" + std::to_string(first + stored - 1) + " were") +
           " read and stored in " + names_file + "; the others are as they were.";
}

}  // namespace

std::string transfer_cut_text(const TransferCut& cut) {
    // The presence of names_stored, not its value, marks a name scan: a scan that stored 0 names
    // still takes the scan wording. The checklist is added here for scans only, since cause_text
    // appends its own.
    std::string text = !cut.names_stored ? cause_text(cut)
                       : scan_cut_text(cut, *cut.names_stored) +
                             (cut.cause == TransferCut::Cause::no_answer ? checklist_lines(cut) : "");
    // The question joins the first line, ahead of any checklist lines. Without a '\n' find returns
    // npos, which min brings down to the text's length, so the question lands at the end; insert
    // would throw on npos itself.
    if (!cut.question.empty()) text.insert(std::min(text.find('\n'), text.size()), " " + cut.question);
    return text;
}

std::vector<std::string> silence_checklist(const SilenceWatch::Exchange& exchange, const std::string& port_name) {
    const cz::ModelInfo& info = cz::model_info(exchange.model);
    const Channel channel(exchange.channel);
    std::vector<std::string> lines = {"Check czlib: MIDI channel " + std::to_string(channel.number()) + ", port " + port_name + "."};
    const std::string check = "Check the " + std::string(info.name) + ": ";
    // What the model's panel must be set to; memory protect stops only a send (owners read with it on).
    std::vector<std::string> settings;
    // The order of these entries is the order they are read in, joined by commas. The list can be
    // empty, so the code below has to end its line correctly with or without it.
    if (!info.panel_setting.empty()) settings.emplace_back(info.panel_setting);
    if (exchange.upload) settings.emplace_back("memory protect off");
    if (info.operation_memories) settings.emplace_back("not in operation-memory mode");
    std::string settings_text;
    for (const std::string& setting : settings) settings_text += (settings_text.empty() ? "" : ", ") + setting;
    // For a model with this setting, the line is long enough already that the other settings
    // always take a line of their own; the comma or full stop depends on whether that line
    // follows.
    if (info.tone_data_setting) {
        lines.push_back(check + "MIDI on, SYSTEM EXCLUSIVE TONE DATA = ENA (DIS after power-on)" + (settings.empty() ? "." : ","));
        if (!settings.empty()) lines.push_back(settings_text + ".");
    } else {
        const std::string listens = check + "it listens " + on_channel_text(channel);
        const std::string whole = listens + (settings.empty() ? "" : ", " + settings_text) + ".";
        // One line if it fits the screen: 79 characters stay together, 80 are split at the comma
        // into two lines.
        if (whole.size() <= screen_line) {
            lines.push_back(whole);
        } else {
            lines.push_back(listens + ",");
            lines.push_back(settings_text + ".");
        }
    }
    if (std::optional<std::string> location = location_line(exchange)) lines.push_back(*location);
    // A cartridge memory read in silence is most likely no cartridge: no other form to try.
    const bool cartridge_read = !exchange.upload && cz::location_use(info, cz::reached_location(info, exchange.location)) ==
                                                        cz::LocationUse::cartridge;
    if (!cartridge_read)
        for (std::string& line : form_lines(exchange)) lines.push_back(std::move(line));
    // Nothing has answered yet: the collection's model may not be the one there.
    if (!exchange.heard_before)
        lines.push_back("Not a " + std::string(info.name) + "? --instrument=MODEL: " + cz::model_script_names() + ".");
    return lines;
}

// Fits the checklist into the three rows of the prompt area. The first line always keeps a row of
// its own, as it says that no answer has come; the others keep their line breaks if everything
// fits and are wrapped together if not.
void PromptAreaSilenceHint::silent(const SilenceWatch::Exchange& exchange) {
    // The rows of the prompt area keep to the settings; the cut's text names --instrument.
    SilenceWatch::Exchange shown = exchange;
    // Makes silence_checklist leave out its closing line about another model, which would take up
    // one of the few rows.
    shown.heard_before = true;
    std::vector<std::string> lines = silence_checklist(shown, port_name_);
    lines.front() = "No answer from the " + std::string(cz::model_info(exchange.model).name) + " yet. " + lines.front();
    lines.back() += " A key stops the wait.";
    // Checked after the additions above, since they can push a line past 79 characters, as can a
    // long port name.
    const bool fits = lines.size() <= hint_rows &&
                      std::all_of(lines.begin(), lines.end(), [](const std::string& line) { return line.size() <= screen_line; });
    if (!fits) {
        // The lines after the first, run together to fill the rows left.
        std::string rest;
        // With five lines, for example, lines two to five become one text, parted by single
        // spaces, which is then wrapped at 79 characters.
        for (std::size_t i = 1; i < lines.size(); ++i) rest += (i > 1 ? " " : "") + lines[i];
        std::vector<std::string> rows = wrap_text(rest, screen_line);
        rows.insert(rows.begin(), lines.front());
        lines = std::move(rows);
    }
    // Clearing first keeps the ends of longer, older lines from showing behind shorter new ones.
    console_.clear_rows(hint_first_row, hint_last_row);
    // Wrapping can still give more than three rows, and the first line is not wrapped at all; what
    // goes past the last row or the 79th character is not printed, so the hint stays inside its
    // area.
    for (std::size_t i = 0; i < lines.size() && i < hint_rows; ++i) {
        console_.move_to(1, hint_first_row + static_cast<int>(i));
        console_.print(lines[i].substr(0, screen_line));
    }
}

void PromptAreaSilenceHint::over() { console_.clear_rows(hint_first_row, hint_last_row); }

// Asking uses the note up: unsaid hands the channel over once, so a caller that drops the result
// loses the message.
std::optional<std::string> unsaid_answer_channel(AnswerChannelNote& note, const cz::ModelInfo& model) {
    std::optional<std::int16_t> channel = note.unsaid();
    if (!channel) return std::nullopt;
    return "the " + std::string(model.name) + " answered on channel " + std::to_string(Channel(*channel).number());
}

std::string reset_unanswered_text(const ResetUnanswered& failure) {
    std::string what;
    switch (failure.step) {
    case ResetUnanswered::Step::reset_acknowledge: what = "did not acknowledge the reset command"; break;
    case ResetUnanswered::Step::uart_mode_busy: what = "stayed busy and took no UART-mode command"; break;
    case ResetUnanswered::Step::uart_mode_acknowledge: what = "did not acknowledge the UART-mode command"; break;
    }
    return "MIDI port " + failure.port_name + ": the interface " + what + " within " + seconds_text(failure.waited);
}

// Gives callers a PortError that already carries readable text, in place of a ResetUnanswered they
// would have to word themselves. Other exceptions from mpu_reset pass through unchanged.
void reset_interface(MpuPort& port) {
    try {
        mpu_reset(port);
    } catch (const ResetUnanswered& failure) {
        throw PortError(reset_unanswered_text(failure));
    }
}

// An empty result means no tone was lost, either because nothing went wrong or because nothing was
// offered; callers must handle the second case themselves.
std::string offer_loss_text(const Offer& offer) {
    switch (offer.loss) {
    case Offer::Loss::none: break;
    case Offer::Loss::stopped_part_way: return "the CZ-1 stopped sending part way";
    case Offer::Loss::broken_off: return "the CZ-1 broke the tone off";
    case Offer::Loss::given_up: return "the CZ-1 gave the offer up before it was answered";
    // The fault found in the received bytes carries its own wording, passed on as it is.
    case Offer::Loss::not_a_tone: return offer.tone_fault.reason;
    case Offer::Loss::not_offered: break;  // no tone was lost: the caller refuses the model
    }
    return {};
}

}  // namespace czlib
