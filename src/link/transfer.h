#pragma once
// Errors: an exchange cut short throws TransferCut, its cause typed (a port failure becomes one); a lost offer is a result.
// The system exclusive exchanges of the CZ family, in either direction, in
// one of two forms (see exchange_form_for):
//
// combined, the form that crosses every interface: czlib never waits for the
// instrument while part of a three-byte group of an open message is on its
// way (a USB MIDI interface holds such a part back), and every message goes
// out in one write.
//   download: F0 44 00 00 7n code pp 7n 31 (request and go-ahead together,
//             code 11 for a CZ-1 tone); the instrument's F0 44 00 00 7n 30,
//             the nibbles (288 for a CZ-1 tone) and F7; then F7.
//   upload:   F0 44 00 00 7n code pp, the nibbles, F7 in one message; the
//             instrument's F0 44 00 00 7n 30 and, once it has the tone, F7.
// The instrument buffers what it hears, so the early go-ahead and the early
// tone are taken in order.
//
// stepwise, the exchange the firmware is written for, which some models need
// (a CZ-1000 is reported to hang on the combined form):
//   download: F0 44 00 00 7n code pp; the instrument's F0 44 00 00 7n 30;
//             then 7n 31; its nibbles and F7; then F7.
//   upload:   F0 44 00 00 7n code pp; the instrument's F0 44 00 00 7n 30;
//             then the nibbles and F7; the instrument's F7.
// Each part goes out in one write, and the wait between them blocks.
//
// The instrument's answers are checked before anything is kept: real-time
// bytes are dropped, the answer is found by its header (other messages before
// it, such as a tone the panel offers, are skipped), every nibble must be
// 0x00-0x0F and the answer must end with F7.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/machine.h"
#include "core/tone.h"

namespace czlib {

// An exchange that did not complete: a key press cut it short, the MIDI port
// failed, the instrument's answer was garbled, the instrument kept silent
// past the machine's answer_wait.limit, or no form of the exchange crosses
// the port (stepwise asked for through one that carries USB MIDI, which holds
// back the request's last byte: nothing was sent). Whatever it carried is not to be
// stored, shown or named. It says what happened as data; what a person reads
// of it is made by commands/transfer_report.h, and what() is no such text.
struct TransferCut : Error {
    // risky_form_declined: nothing sent, since the form the port carries was not agreed to (RiskyFormGate).
    // named_answer: a model without names was asked, and the answer came whole in the CZ-1's named form.
    enum class Cause { key_press, port_failure, bad_answer, no_answer, stepwise_through_usb, risky_form_declined, named_answer };
    enum class Way { download, upload };
    TransferCut(Cause cause, Way way, std::uint8_t code, std::uint8_t location)
        : Error("transfer cut short"), cause(cause), way(way), code(code), location(location) {}
    Cause cause;
    // What was asked: the request or message code and the byte pp.
    Way way;
    std::uint8_t code;
    std::uint8_t location;
    std::int16_t channel = 0;  // czlib's channel index
    std::string port_name;     // the port it went through
    cz::Model model = cz::Model::cz1;  // the model it was addressed to
    cz::ExchangeForm form = cz::ExchangeForm::combined;  // the form it took
    bool usb_port = false;     // the port carries USB MIDI packets
    bool heard_before = true;  // the instrument had answered this link before (InstrumentLink::heard)
    // bad_answer: the answer's byte `at`, counted from its F0, and that byte
    // when the exchange saw it (none: the decoder found the fault).
    std::size_t at = 0;
    std::optional<std::uint8_t> byte;
    // bad_answer: a second read of the same location, made where the model is
    // reported to send garbage after the form taken, gave other bytes from
    // data byte `at` on.
    bool second_read_differs = false;
    // no_answer: the silence that cut it; `at` then is how many bytes of an
    // answer had come, its F0 counted, when its data had begun (else 0).
    std::chrono::milliseconds waited{};
    std::string port_reason;             // port_failure: the port's own report
    // Added by the caller that knows more: a question at the end of the first
    // line; for a name scan, the names it had read and stored before the cut.
    std::string question;
    // What earlier exchanges of the same run had changed ("tones A1-B1"):
    // the cut changed nothing after it, not nothing at all.
    std::string sent_before;
    std::optional<int> names_stored;
};

// The form an exchange takes with `model` through a port that carries USB
// MIDI packets (`usb_port`) or single bytes: `handshake` as given; automatic,
// combined through USB MIDI (the only form that crosses it), else the form
// cz::byte_port_form gives. Nothing for stepwise through USB MIDI, which holds
// back the request's last byte: that exchange could never complete.
std::optional<cz::ExchangeForm> exchange_form_for(Handshake handshake, const cz::ModelInfo& model, bool usb_port);

// Downloads the tone in memory `location` (0-63, or cz::edit_buffer for the
// sound being played) into `tone`. Throws TransferCut, after the exchange has
// been closed, when it was cut short; a key that cut it has then been taken
// from the keyboard, and `tone` is as it was.
void cz_request_tone(InstrumentLink& machine, std::int16_t channel, std::int16_t location, Tone& tone);

// Uploads `tone` into memory `location` (0-63) and puts its name into entry
// `location` of `names`; to cz::edit_buffer (the sound being played, no
// memory changed) the name table is left alone. Throws TransferCut as
// cz_request_tone does; the name table is then left as it was.
void cz_send_tone(InstrumentLink& machine, std::int16_t channel, std::int16_t location, const Tone& tone, NameTable& names);

// What became of a tone for the edit buffer.
enum class EditBufferSend { sent, no_edit_buffer };

// Sends `tone` into the edit buffer, to be heard without changing a memory;
// to a model without one nothing is sent (it stores whatever reaches 0x60).
// Throws TransferCut as cz_send_tone does.
[[nodiscard]] EditBufferSend cz_send_to_edit_buffer(InstrumentLink& machine, std::int16_t channel, const Tone& tone);

// Downloads operation memory `location` (0-63): request 0x12, 40 nibbles.
void cz_request_operation_memory(InstrumentLink& machine, std::int16_t channel, std::int16_t location, OperationMemory& memory);

// Uploads operation memory `location` (0-63): message 0x22, 40 nibbles.
void cz_send_operation_memory(InstrumentLink& machine, std::int16_t channel, std::int16_t location, const OperationMemory& memory);

// The exchanges above in any form of the family: `code` the request code
// (0x10, 0x11, 0x12 to download; 0x20, 0x21, 0x22 to upload), `location`
// the byte pp, and the data as bytes (before nibble coding): 128 for the
// CZ-101 tone forms, 144 for the CZ-1 tone, 20 for an operation memory.
std::vector<std::uint8_t> cz_request_data(InstrumentLink& machine, std::int16_t channel, std::uint8_t code, std::uint8_t location,
                                          std::size_t data_bytes);
void cz_send_data(InstrumentLink& machine, std::int16_t channel, std::uint8_t code, std::uint8_t location,
                  std::span<const std::uint8_t> data);

}  // namespace czlib
