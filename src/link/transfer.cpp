#include "link/transfer.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <variant>

#include "core/key_source.h"
#include "core/message_reader.h"
#include "core/mpu_port.h"
#include "core/wire.h"
#include "link/mpu.h"
#include "params/cz101_tone.h"

namespace czlib {

namespace {

// How long the instrument must keep quiet before what it sent for a cut
// exchange counts as all there; and the most time spent waiting for that.
constexpr auto quiet_after_cut = std::chrono::milliseconds(30);
constexpr auto settle_limit = std::chrono::seconds(1);
// While bytes keep coming the keyboard is looked at once in so many of them.
constexpr int bytes_between_key_checks = 64;

// Throws away every byte waiting in the interface: what the instrument sent
// outside an exchange would otherwise be taken for part of its answer.
void discard_waiting(MpuPort& port) {
    while (!(port.read_status() & mpu::receive_empty)) (void)port.read_data();
}

// After a cut exchange the instrument may still be sending what it was asked
// for; it is let finish, so that none of it is read into the next exchange.
void let_instrument_finish(MpuPort& port) {
    auto now = port.now();
    auto give_up = now + settle_limit;
    auto quiet_until = now + quiet_after_cut;
    while (now < quiet_until && now < give_up) {
        if (!(port.read_status() & mpu::receive_empty)) {
            (void)port.read_data();
            quiet_until = port.now() + quiet_after_cut;
        } else {
            port.wait(WaitFor::received, nullptr, std::min(quiet_until, give_up));
        }
        now = port.now();
    }
}

// A cut of the exchange `way`, `code`, `location` with the instrument on
// channel index `channel`, for `cause`.
TransferCut cut_of(const InstrumentLink& machine, std::int16_t channel, TransferCut::Cause cause, TransferCut::Way way, std::uint8_t code,
                   std::uint8_t location) {
    TransferCut cut(cause, way, code, location);
    cut.channel = channel;
    cut.port_name = machine.port.name();
    cut.model = machine.instrument;
    cut.usb_port = machine.port.carries_usb_midi();
    cut.heard_before = machine.heard;
    cut.form = exchange_form_for(machine.handshake, machine.model(), cut.usb_port).value_or(cz::ExchangeForm::stepwise);
    return cut;
}

// The form the exchange `way`, `code`, `location` takes; a cut before
// anything is sent where none can cross the port.
cz::ExchangeForm form_of(const InstrumentLink& machine, std::int16_t channel, TransferCut::Way way, std::uint8_t code,
                         std::uint8_t location) {
    std::optional<cz::ExchangeForm> form = exchange_form_for(machine.handshake, machine.model(), machine.port.carries_usb_midi());
    if (!form) throw cut_of(machine, channel, TransferCut::Cause::stepwise_through_usb, way, code, location);
    // Through USB MIDI the combined form is all there is: whoever gave no --handshake is asked.
    if (*form == cz::ExchangeForm::combined && cz::safe_exchange(machine.instrument).combined == cz::CombinedReport::crashes &&
        machine.port.carries_usb_midi() && machine.risky_form_gate && !machine.risky_form_gate->go_on(machine.instrument, machine.port.name(), machine.keys))
        throw cut_of(machine, channel, TransferCut::Cause::risky_form_declined, way, code, location);
    return *form;
}

// Why an exchange stopped before its end; `at` counts the bytes of the
// instrument's answer from its F0 (real-time bytes left out).
struct Stop {
    TransferCut::Cause cause;
    std::size_t at = 0;
    std::uint8_t byte = 0;
};

// One exchange with the instrument: what it sends, read and checked byte by
// byte, and how long it has kept silent.
class Exchange {
public:
    Exchange(InstrumentLink& machine, std::int16_t channel, TransferCut::Way way, std::uint8_t code, std::uint8_t location)
        : machine_(machine), channel_(channel), channel_byte_(cz::channel_byte(channel)), way_(way), code_(code),
          location_(location), form_(form_of(machine, channel, way, code, location)) {
        discard_waiting(machine.port);
    }

    std::uint8_t channel_byte() const { return channel_byte_; }
    cz::ExchangeForm form() const { return form_; }

    // Whether a key has come since the keyboard was last looked at: a key
    // pressed during the exchange cuts it short even when its bytes kept coming.
    bool key_pressed() { return machine_.keys.key_waiting(); }

    void send(std::span<const std::uint8_t> bytes) {
        mpu_put_message(machine_, bytes);
        last_heard_ = machine_.port.now();
    }

    // Reads up to the end of the instrument's F0 44 00 00 7n 30, skipping
    // everything before it that is not that header. The answer is taken on
    // any channel n (which one it carries is the instrument's setting) and
    // another channel than czlib's is noted.
    void find_answer() {
        for (;;) {
            // Other messages and bytes between them are passed over.
            if (reader_.push(next()) != MessageReader::Event::none || !reader_.in_message()) continue;
            if (reader_.length() == cz::header_length(cz::ready) && cz::fit_header(reader_.data(), cz::ready) == cz::HeaderFit::whole)
                break;
        }
        const auto answered_on = static_cast<std::int16_t>(cz::message_channel(reader_.data()));
        AnswerChannelNote* note = machine_.answer_channel;
        if (note && answered_on != channel_ && !note->other) note->other = answered_on;
    }

    // Reads `count` nibble bytes and the F7 after them; the answer's bytes
    // after F0, its header and the nibbles. Where nibbles go on past `count`,
    // up to `longer` of them are read (another form of the answer).
    std::vector<std::uint8_t> read_nibbles(std::size_t count, std::size_t longer = 0) {
        const std::size_t start = reader_.length();
        while (reader_.length() < start + count) take_nibble(next());
        std::uint8_t byte = next();
        if (longer > count && cz::is_nibble(byte)) {
            take_nibble(byte);
            while (reader_.length() < start + longer) take_nibble(next());
            byte = next();
        }
        std::vector<std::uint8_t> data(reader_.data().begin(), reader_.data().end());
        end_with(byte);
        return data;
    }

    void take_nibble(std::uint8_t byte) {
        // F7 or another status byte where a nibble belongs, or a value past one.
        if (reader_.push(byte) != MessageReader::Event::none) throw Stop{TransferCut::Cause::bad_answer, reader_.length() + 1, byte};
        if (!cz::is_nibble(byte)) throw Stop{TransferCut::Cause::bad_answer, reader_.length(), byte};
    }

    void expect_end() { end_with(next()); }

    void end_with(std::uint8_t byte) {
        const MessageReader::Event event = reader_.push(byte);
        if (event == MessageReader::Event::message) return;
        // Positions count from the answer's F0: a data byte has joined the answer, a status byte has not.
        throw Stop{TransferCut::Cause::bad_answer, reader_.length() + (event == MessageReader::Event::none ? 0 : 1), byte};
    }

    // Ends a stopped exchange: lets the instrument finish, takes the key that
    // cut it, and throws the TransferCut that says so.
    [[noreturn]] void fail(const Stop& stop) {
        clear_hint();
        let_instrument_finish(machine_.port);
        TransferCut cut = cut_of(machine_, channel_, stop.cause, way_, code_, location_);
        switch (stop.cause) {
        case TransferCut::Cause::key_press:
            (void)machine_.keys.read_key();  // the key that cut it, kept from the next prompt
            break;
        case TransferCut::Cause::bad_answer:
            cut.at = stop.at;
            cut.byte = stop.byte;
            break;
        default:
            cut.waited = *machine_.answer_wait.limit;
            cut.at = stop.at;
            break;
        }
        throw cut;
    }

    void clear_hint() {
        if (!hint_shown_) return;
        machine_.silence_watch->over();
        hint_shown_ = false;
    }

private:
    // The next byte from the instrument that is not a real-time byte.
    std::uint8_t next() {
        const AnswerWait& patience = machine_.answer_wait;
        if (++since_key_check_ >= bytes_between_key_checks) {
            since_key_check_ = 0;
            if (machine_.keys.key_waiting()) throw Stop{TransferCut::Cause::key_press};
        }
        for (;;) {
            std::optional<Clock::time_point> give_up, hint_at, deadline;
            if (patience.limit) give_up = last_heard_ + *patience.limit;
            if (patience.hint_after && !hint_given_) hint_at = last_heard_ + *patience.hint_after;
            deadline = give_up;
            if (hint_at && (!deadline || *hint_at < *deadline)) deadline = hint_at;
            Reception got = mpu_receive(machine_, deadline);
            if (got.kind == Reception::Kind::byte) {
                last_heard_ = machine_.port.now();
                clear_hint();
                return got.byte;
            }
            if (got.kind == Reception::Kind::key) throw Stop{TransferCut::Cause::key_press};
            auto now = machine_.port.now();
            // An answer whose data had begun says how far it got, its F0
            // counted; one that stopped at its header is a silence like any other.
            if (give_up && now >= *give_up)
                throw Stop{TransferCut::Cause::no_answer,
                           reader_.in_message() && reader_.length() > cz::header_length(cz::ready) ? reader_.length() + 1 : 0};
            if (hint_at && now >= *hint_at) show_hint();
        }
    }

    // The silence has lasted hint_after: whoever owns the screen says what to check.
    void show_hint() {
        hint_given_ = true;
        if (!machine_.silence_watch) return;
        machine_.silence_watch->silent(SilenceWatch::Exchange{.channel = channel_,
                                                              .model = machine_.instrument,
                                                              .upload = way_ == TransferCut::Way::upload,
                                                              .location = location_,
                                                              .form = form_,
                                                              .usb_port = machine_.port.carries_usb_midi(),
                                                              .heard_before = machine_.heard});
        hint_shown_ = true;
    }

    InstrumentLink& machine_;
    std::int16_t channel_;
    std::uint8_t channel_byte_;
    TransferCut::Way way_;
    std::uint8_t code_;
    std::uint8_t location_;
    cz::ExchangeForm form_;
    Clock::time_point last_heard_ = machine_.port.now();
    MessageReader reader_{cz::longest_message_data};  // the instrument's messages
    int since_key_check_ = 0;
    bool hint_given_ = false;
    bool hint_shown_ = false;
};

// Runs the steps of an exchange, turning a failure of the MIDI port into a
// transfer cut short.
template <typename Steps>
auto guarded(InstrumentLink& machine, std::int16_t channel, TransferCut::Way way, std::uint8_t code, std::uint8_t location,
             Steps steps) {
    try {
        return steps();
    } catch (const PortError& failure) {
        TransferCut cut = cut_of(machine, channel, TransferCut::Cause::port_failure, way, code, location);
        cut.port_reason = failure.what();
        throw cut;
    }
}

// The bytes of the instrument's answer after F0 up to its F7: the header 44 00
// 00 7n 30 and the nibble bytes.
std::vector<std::uint8_t> download(InstrumentLink& machine, std::int16_t channel, std::uint8_t code, std::uint8_t location,
                                   std::size_t data_bytes) {
    constexpr auto way = TransferCut::Way::download;
    return guarded(machine, channel, way, code, location, [&] {
        Exchange exchange(machine, channel, way, code, location);
        const bool stepwise = exchange.form() == cz::ExchangeForm::stepwise;
        const std::uint8_t go_ahead[] = {exchange.channel_byte(), cz::go_ahead};
        std::vector<std::uint8_t> request = cz::message_header(channel, code, location);
        // Combined, request and go-ahead in one message: nine bytes, three whole groups.
        if (!stepwise) request.insert(request.end(), std::begin(go_ahead), std::end(go_ahead));
        exchange.send(request);
        std::vector<std::uint8_t> data;
        std::optional<Stop> stopped;
        try {
            exchange.find_answer();
            machine.heard = true;
            if (stepwise) exchange.send(go_ahead);
            // A model without names asked, a CZ-1 may still answer with its name: read whole, it tells the model.
            const bool unnamed = data_bytes == cz::payload_size(cz::Payload::unnamed_tone);
            data = exchange.read_nibbles(2 * data_bytes, unnamed ? 2 * cz::payload_size(cz::Payload::named_tone) : 0);
        } catch (const Stop& stop) {
            stopped = stop;
        }
        // The host's end of exclusive closes the exchange, whole or not.
        const std::uint8_t end[] = {cz::sysex_end};
        exchange.send(end);
        if (!stopped && exchange.key_pressed()) stopped = Stop{TransferCut::Cause::key_press};
        if (stopped) exchange.fail(*stopped);
        exchange.clear_hint();
        return data;
    });
}

void upload(InstrumentLink& machine, std::int16_t channel, std::uint8_t code, std::uint8_t location, std::span<const std::uint8_t> bytes) {
    constexpr auto way = TransferCut::Way::upload;
    guarded(machine, channel, way, code, location, [&] {
        Exchange exchange(machine, channel, way, code, location);
        const bool stepwise = exchange.form() == cz::ExchangeForm::stepwise;
        std::vector<std::uint8_t> header = cz::message_header(channel, code, location);
        std::vector<std::uint8_t> data;
        cz::append_nibbles(data, bytes);
        data.push_back(cz::sysex_end);
        // Combined, the whole message at once: the instrument buffers it while it answers.
        if (!stepwise) header.insert(header.end(), data.begin(), data.end());
        exchange.send(header);
        bool closed = !stepwise;
        try {
            exchange.find_answer();
            machine.heard = true;
            if (stepwise) {
                exchange.send(data);
                closed = true;
            }
            exchange.expect_end();  // the instrument has the tone
            if (exchange.key_pressed()) throw Stop{TransferCut::Cause::key_press};
        } catch (const Stop& stop) {
            // A message left open would swallow the next request.
            const std::uint8_t end[] = {cz::sysex_end};
            if (!closed) exchange.send(end);
            exchange.fail(stop);
        }
        exchange.clear_hint();
    });
}

// The `data_bytes` bytes the answer `data` to the request `code`, `location`
// carries, read as every data message is. The checks of the exchange let no
// answer through that the decoder refuses: the cut is kept as a guard. An
// answer of another shape than asked (a named tone to a model without names)
// is a cut that says so: stored, it would bear another model's labels.
std::vector<std::uint8_t> decoded_pairs(const InstrumentLink& machine, std::int16_t channel, std::uint8_t code, std::uint8_t location,
                                        const std::vector<std::uint8_t>& data, std::size_t data_bytes) {
    auto decoded = cz::decode_data_message(data);
    if (decoded && std::holds_alternative<cz::DecodedMessage>(*decoded)) {
        const cz::DecodedMessage& message = std::get<cz::DecodedMessage>(*decoded);
        if (message.bytes.size() == data_bytes) return message.bytes;
        if (message.shape.payload == cz::Payload::named_tone)
            throw cut_of(machine, channel, TransferCut::Cause::named_answer, TransferCut::Way::download, code, location);
    }
    TransferCut cut = cut_of(machine, channel, TransferCut::Cause::bad_answer, TransferCut::Way::download, code, location);
    cut.at = decoded && std::holds_alternative<cz::ToneMessageFault>(*decoded) ? std::get<cz::ToneMessageFault>(*decoded).at.value_or(0) + 1 : 0;
    throw cut;
}

}  // namespace

std::optional<cz::ExchangeForm> exchange_form_for(Handshake handshake, const cz::ModelInfo& model, bool usb_port) {
    switch (handshake) {
    case Handshake::combined: return cz::ExchangeForm::combined;
    case Handshake::stepwise:
        if (usb_port) return std::nullopt;
        return cz::ExchangeForm::stepwise;
    case Handshake::automatic: break;
    }
    return usb_port ? cz::ExchangeForm::combined : cz::byte_port_form(model.model);
}

std::vector<std::uint8_t> cz_request_data(InstrumentLink& machine, std::int16_t channel, std::uint8_t code, std::uint8_t location,
                                          std::size_t data_bytes) {
    auto read = [&] {
        return decoded_pairs(machine, channel, code, location, download(machine, channel, code, location, data_bytes), data_bytes);
    };
    const std::vector<std::uint8_t> data = read();
    // A model reported to crash on the combined form may answer it with
    // garbage that is well formed: read it a second time and compare (USB
    // MIDI carries no other form), as far as that can tell.
    if (cz::safe_exchange(machine.instrument).combined != cz::CombinedReport::crashes ||
        exchange_form_for(machine.handshake, machine.model(), machine.port.carries_usb_midi()) != cz::ExchangeForm::combined)
        return data;
    const std::vector<std::uint8_t> again = read();
    if (again == data) return data;
    TransferCut cut = cut_of(machine, channel, TransferCut::Cause::bad_answer, TransferCut::Way::download, code, location);
    cut.second_read_differs = true;
    cut.at = static_cast<std::size_t>(std::mismatch(data.begin(), data.end(), again.begin(), again.end()).first - data.begin());
    throw cut;
}

void cz_send_data(InstrumentLink& machine, std::int16_t channel, std::uint8_t code, std::uint8_t location,
                  std::span<const std::uint8_t> data) {
    upload(machine, channel, code, location, data);
}

void cz_request_tone(InstrumentLink& machine, std::int16_t channel, std::int16_t location, Tone& tone) {
    const auto pp = static_cast<std::uint8_t>(location);
    if (machine.model().tone_form == cz::ToneForm::unnamed) {
        // The 128 bytes alone: the tone comes with no name, and a blank one is kept until the caller names it.
        std::vector<std::uint8_t> bytes = cz_request_data(machine, channel, cz::send_request_101, pp, cz::cz101_tone_size);
        std::array<std::uint8_t, name_length> blank;
        blank.fill(' ');
        tone = cz::tone_from_cz101(std::span<const std::uint8_t, cz::cz101_tone_size>(bytes.data(), cz::cz101_tone_size), blank);
        return;
    }
    std::vector<std::uint8_t> bytes = cz_request_data(machine, channel, cz::send_request, pp, tone_size);
    std::copy(bytes.begin(), bytes.end(), tone.begin());
}

namespace {

// Sends `tone` to `location` in the form the link's model takes: the CZ-1's
// with its name; a model without names gets the 128 bytes, with the nibbles
// it does not play as meant cleared, since the target is known.
void send_in_models_form(InstrumentLink& machine, std::int16_t channel, std::uint8_t location, const Tone& tone) {
    if (machine.model().tone_form == cz::ToneForm::unnamed) {
        const cz::Cz101Tone bytes = cz::cz101_converted(tone);
        upload(machine, channel, cz::take_request_101, location, bytes);
        return;
    }
    upload(machine, channel, cz::take_request, location, tone);
}

}  // namespace

void cz_send_tone(InstrumentLink& machine, std::int16_t channel, std::int16_t location, const Tone& tone, NameTable& names) {
    const auto pp = static_cast<std::uint8_t>(location);
    send_in_models_form(machine, channel, pp, tone);
    // The edit buffer has no entry; on other models the entry is the memory's place on the panel.
    std::optional<int> entry = cz::memory_position(machine.model(), pp);
    if (!entry || *entry >= memory_locations) return;
    auto name = tone_name(tone);
    std::copy(name.begin(), name.end(), name_entry(names, *entry).begin());
}

EditBufferSend cz_send_to_edit_buffer(InstrumentLink& machine, std::int16_t channel, const Tone& tone) {
    if (!machine.model().edit_buffer) return EditBufferSend::no_edit_buffer;
    send_in_models_form(machine, channel, *machine.model().edit_buffer, tone);
    return EditBufferSend::sent;
}

void cz_request_operation_memory(InstrumentLink& machine, std::int16_t channel, std::int16_t location, OperationMemory& memory) {
    std::vector<std::uint8_t> bytes =
        cz_request_data(machine, channel, cz::send_request_operation, static_cast<std::uint8_t>(location), memory.size());
    std::copy(bytes.begin(), bytes.end(), memory.begin());
}

void cz_send_operation_memory(InstrumentLink& machine, std::int16_t channel, std::int16_t location, const OperationMemory& memory) {
    upload(machine, channel, cz::take_request_operation, static_cast<std::uint8_t>(location), memory);
}

}  // namespace czlib
