#pragma once
// A simulated Casio CZ-1 on the MIDI cables: 64 tone memories filled with
// tones such as its panel makes, the edit buffer (the sound being played,
// location 0x60) and 64 operation memories. It answers the tone exchanges in
// both the CZ-1 form (0x11 / 0x21, tone and name) and the CZ-101 form
// (0x10 / 0x20, no name), and the operation-memory exchanges (0x12 / 0x22),
// on its own channel, buffering what it hears: a host may send the go-ahead
// or the whole tone before the answer has reached it. Like the instrument it
// keeps silent when tone data is disabled, takes no tone at all (not even
// into the edit buffer) while memory protect is on, and may offer the tone
// chosen on its panel unasked.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/message_reader.h"
#include "core/models.h"
#include "core/numbering.h"
#include "core/tone.h"
#include "core/wire.h"
#include "sim/sim_mpu.h"

namespace czlib {

class SimCz1 : public MidiDevice {
public:
    // How the instrument is set up on its panel.
    struct Settings {
        int channel = 1;           // the MIDI channel 1-16 it listens on
        // The MIDI channel 1-16 its answers and offers carry; 0: the one it listens on.
        int transmit_channel = 0;
        bool tone_data = true;     // SYSTEM EXCLUSIVE TONE DATA = ENA; DIS: silent to every request
        bool memory_protect = false;  // on: silent to every tone or operation memory sent to it
        // Offering a tone, send the F7 after the 288 nibbles only once the
        // receiver's F7 has come, instead of at once.
        bool offer_end_after_receivers = false;
        // Before answering each request, offer the panel's tone unasked and
        // give the offer up at once: F0 44 00 00 7n 21 60 F7 before the answer.
        bool offer_before_answers = false;
        // The model it plays: the codes it answers, the locations it has and
        // what each holds, as the table of models gives them.
        cz::Model model = cz::Model::cz1;
        bool cartridge = false;  // a cartridge in the slot of a model that has one
        // A model that hangs on the combined form stops answering at all when
        // the go-ahead comes before the host can have heard its answer.
        bool hang_on_combined = false;
    };

    explicit SimCz1(Settings settings);
    // `channel` is the MIDI channel 1-16 the instrument listens on.
    explicit SimCz1(int channel = 1) : SimCz1(Settings{.channel = channel}) {}

    void receive(std::uint8_t byte, std::vector<std::uint8_t>& reply) override;
    std::string description() const override;

    int channel() const { return settings_.channel; }
    // The panel settings, which may change part way through a run.
    Settings& settings() { return settings_; }

    const cz::ModelInfo& model() const { return cz::model_info(settings_.model); }
    // The tone at location pp `location` (on the CZ-1 memories 0-63).
    const Tone& memory(int location) const { return locations_.at(static_cast<std::size_t>(location)); }
    void set_memory(int location, const Tone& tone) { locations_.at(static_cast<std::size_t>(location)) = tone; }
    // The sound being played: location 0x60 of the exchanges.
    const Tone& edit_buffer() const { return locations_[cz::edit_buffer]; }
    void set_edit_buffer(const Tone& tone) { locations_[cz::edit_buffer] = tone; }
    // Operation memory `location` (0-63).
    const OperationMemory& operation_memory(int location) const {
        return operation_memories_.at(static_cast<std::size_t>(location));
    }

    // The tone chosen on the panel offered to whoever listens: sends
    // F0 44 00 00 7n 21 60 into `reply` and waits for F0 44 00 00 7n 30, then
    // sends the edit buffer's 288 nibble bytes and F7 and waits for the
    // receiver's F7 (with offer_end_after_receivers: the nibbles, then F7
    // once the receiver's has come). Any other byte heard first, or
    // give_up_offer, ends the offer with F7. Only between exchanges, with
    // tone data enabled, on a model that offers its panel's tones; returns
    // whether the offer was made.
    bool offer_panel_tone(std::vector<std::uint8_t>& reply);
    // Ends an offer nobody has answered: F7 into `reply`.
    void give_up_offer(std::vector<std::uint8_t>& reply);
    bool offering() const { return state_ == State::offering; }

    struct Counts {
        int downloads = 0;         // data sent whole, the host's closing byte taken
        int uploads = 0;           // data taken whole and stored
        int ignored_requests = 0;  // whole requests for another channel
        int refused_requests = 0;  // whole requests the settings keep it silent at
        int broken_messages = 0;   // messages abandoned part way
        int offers_taken = 0;      // panel tones offered, sent and closed by the receiver
        int offers_given_up = 0;   // panel tones offered that nobody took
        int hangs = 0;             // combined forms it hung on
    };
    const Counts& counts() const { return counts_; }
    // Whether the instrument is between exchanges, waiting for a request.
    bool idle() const { return state_ == State::header && (!host_.in_message() || ignoring_); }

    // Whether it has hung and answers nothing any more.
    bool hung() const { return state_ == State::hung; }
    // The host has looked at the line: what the instrument sent has reached it.
    void act(Clock::time_point now, std::vector<std::uint8_t>& sent) override;

    // The tone the instrument holds in `location` at power-on.
    static Tone generated_tone(int location);
    // The tone `model` holds at `location` at power-on: the 128 bytes alone, the name blank, where it has no names.
    static Tone generated_tone(const cz::ModelInfo& model, int location);
    // The operation memory `location` holds at power-on.
    static OperationMemory generated_operation_memory(int location);

private:
    enum class State { header, go_ahead, download_close, upload_data, upload_close, offering, offer_close, hung };

    void take_request_header(std::vector<std::uint8_t>& reply);
    // Whether the model has the location `location` (as asked) for `code`.
    bool has_location(std::uint8_t code, std::uint8_t location) const;
    bool refuses(std::uint8_t code, std::uint8_t location) const;
    std::uint8_t reached(std::uint8_t location) const { return cz::reached_location(model(), location); }
    void answer_request(std::uint8_t code, std::vector<std::uint8_t>& reply);
    std::vector<std::uint8_t> data_of(std::uint8_t code, std::uint8_t location) const;
    // Stores the upload `message` (its bytes after F0) carries.
    void store(std::span<const std::uint8_t> message);
    // Whether the host's bytes still go on answering the offer.
    bool take_offer_answer(MessageReader::Event event, std::vector<std::uint8_t>& reply);
    void abandon();
    void finish_exchange();
    // The channel index it sends on, and 7n of the channel it listens on.
    int transmit_channel() const { return index_of_channel(settings_.transmit_channel ? settings_.transmit_channel : settings_.channel); }
    std::uint8_t channel_byte() const { return cz::channel_byte(index_of_channel(settings_.channel)); }
    // The index of channel `number`, 1-16 as the settings give it.
    static int index_of_channel(int number) { return Channel::of_number(number).value().index(); }

    Settings settings_;
    std::array<Tone, 0x80> locations_{};  // by location pp, of which the model has some
    std::array<OperationMemory, memory_locations> operation_memories_;
    State state_ = State::header;
    MessageReader host_{cz::longest_message_data};  // the host's messages, as far as heard
    std::size_t heard_ = 0;                         // of the host's message under way, when last looked at
    bool ignoring_ = false;                         // the host's message under way is none of ours
    std::size_t expected_nibbles_ = 0;
    bool answer_unheard_ = false;  // its answer to a request, not yet looked for by the host
    Counts counts_;
};

}  // namespace czlib
