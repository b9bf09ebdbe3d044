#include "sim/sim_cz1.h"

#include <algorithm>
#include <cstdio>
#include <variant>

namespace czlib {

namespace {

constexpr const char* tone_characters[] = {"WARM", "BRIGHT", "SOFT", "HARD", "DARK", "GLASS", "WIDE", "THIN"};
constexpr const char* tone_families[] = {"BRASS", "STRING", "PIANO", "ORGAN", "BELLS", "BASS", "CHOIR", "LEAD"};

// A small deterministic generator, so that every run holds the same tones.
class Dice {
public:
    explicit Dice(std::uint32_t seed) : state_(seed * 2654435761u + 1) {}
    std::uint8_t next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<std::uint8_t>(state_ >> 24);
    }
    // A value 0..count-1.
    int below(int count) { return next() % count; }
    template <std::size_t N>
    std::uint8_t pick(const std::uint8_t (&choices)[N]) {
        return choices[next() % N];
    }

private:
    std::uint32_t state_;
};

// The 16-bit vibrato companion rule of the instrument's firmware.
unsigned vibrato_curve(unsigned x) {
    if (x < 16) return x;
    unsigned n = x / 16, m = x % 16, half = 1u << (n - 1);
    return (16 + m) * half + half - 1;
}

void put_companion(Tone& tone, std::size_t at, unsigned value) {
    tone[at] = static_cast<std::uint8_t>(value & 0xFF);  // low byte first
    tone[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

constexpr std::uint8_t dca_key_follow[] = {0x00, 0x08, 0x11, 0x1A, 0x24, 0x2F, 0x3A, 0x45, 0x52, 0x5F};
constexpr std::uint8_t dcw_key_follow[] = {0x00, 0x19, 0x33, 0x4E, 0x6A, 0x86, 0xA3, 0xC1, 0xDF, 0xFF};

enum class Envelope { dca, dcw, dco };

// A shown rate or level 0-99 as the 7-bit byte the panel stores.
std::uint8_t rate_byte(Envelope kind, int rate) {
    switch (kind) {
    case Envelope::dca: return static_cast<std::uint8_t>(rate * 119 / 99);
    case Envelope::dcw: return static_cast<std::uint8_t>(rate * 119 / 99 + 8);
    case Envelope::dco: return static_cast<std::uint8_t>(rate * 127 / 99);
    }
    return 0;
}

std::uint8_t level_byte(Envelope kind, int level) {
    switch (kind) {
    case Envelope::dca: return static_cast<std::uint8_t>(level == 0 ? 0 : level + 28);
    case Envelope::dcw: return static_cast<std::uint8_t>(level * 127 / 99);
    case Envelope::dco: return static_cast<std::uint8_t>(level < 64 ? level : level + 4);
    }
    return 0;
}

// An envelope as the panel leaves it: an end step, levels and rates from the
// shown values, fall flags set by the levels' motion before the end, at most
// one sustain step before the end, the steps past the end as at power-on.
void generate_envelope(Tone& tone, std::size_t end_byte, Envelope kind, Dice& dice) {
    static constexpr std::uint8_t resting_rate[] = {0x3C, 0x44, 0x40};  // DCA, DCW, DCO at power-on
    int end = dice.below(7) + 2;                                        // steps 2-8
    tone[end_byte] = static_cast<std::uint8_t>((end - 1) | dice.below(16) << 4);
    int sustain = dice.below(end + 2);  // a step before the end, or (from end - 1 on) none
    std::uint8_t previous_level = 0;
    for (int step = 0; step < 8; ++step) {
        std::uint8_t& rate = tone[end_byte + 1 + 2 * static_cast<std::size_t>(step)];
        std::uint8_t& level = tone[end_byte + 2 + 2 * static_cast<std::size_t>(step)];
        if (step >= end - 1) {
            // The end step falls to 0 whatever it holds; past it, nothing is touched.
            rate = static_cast<std::uint8_t>(resting_rate[static_cast<int>(kind)] | (step == end - 1 ? 0x80 : 0));
            level = 0;
            continue;
        }
        std::uint8_t shown_level = level_byte(kind, dice.below(100));
        rate = static_cast<std::uint8_t>(rate_byte(kind, dice.below(100)) | (step > 0 && shown_level < previous_level ? 0x80 : 0));
        level = static_cast<std::uint8_t>(shown_level | (step == sustain && sustain < end - 1 ? 0x80 : 0));
        previous_level = shown_level;
    }
}

// A line's waveform word as the panel writes it: a first wave, perhaps a
// second, at most one of the two a resonance wave with its window.
void generate_waveforms(Tone& tone, std::size_t first_byte, Dice& dice) {
    static constexpr std::uint8_t codes[] = {0, 1, 2, 4, 5};  // shown 1-5; 6-8 are code 6 with a window
    bool second = dice.below(2) == 1;
    int resonance = dice.below(second ? 4 : 3);  // 0 none, 1 the first wave, 2 the second (or none)
    int window = dice.below(3) + 1;
    auto code = [&](bool is_resonance) { return is_resonance ? 6 : dice.pick(codes); };
    int first_code = code(resonance == 1);
    tone[first_byte] = static_cast<std::uint8_t>(first_code << 5);
    if (second) tone[first_byte] |= static_cast<std::uint8_t>(code(resonance == 2) << 2 | 0x02);
    tone[first_byte + 1] = static_cast<std::uint8_t>(resonance == 1 || (second && resonance == 2) ? window << 6 : 0);
}

void generate_key_follow(Tone& tone, std::size_t dca_byte, Dice& dice) {
    int dca = dice.below(10), dcw = dice.below(10), level = dice.below(15) + 1;
    tone[dca_byte] = static_cast<std::uint8_t>(dca | (15 - level) << 4);
    tone[dca_byte + 1] = dca_key_follow[dca];
    tone[dca_byte + 2] = static_cast<std::uint8_t>(dcw);
    tone[dca_byte + 3] = dcw_key_follow[dcw];
}

}  // namespace

Tone SimCz1::generated_tone(int location) {
    Dice dice(static_cast<std::uint32_t>(location));
    Tone tone{};
    int line_select = dice.below(4);
    tone[0] = static_cast<std::uint8_t>(line_select | dice.below(3) << 2);
    tone[1] = static_cast<std::uint8_t>(dice.below(2));
    int fine = dice.below(61);
    tone[2] = static_cast<std::uint8_t>(4 * (fine + (fine >= 16) + (fine >= 31) + (fine >= 46)));
    tone[3] = static_cast<std::uint8_t>(dice.below(4) * 12 + dice.below(12));
    static constexpr std::uint8_t vibrato_waves[] = {0x08, 0x04, 0x20, 0x02};
    tone[4] = dice.pick(vibrato_waves);
    int delay = dice.below(100), rate = dice.below(100), depth = dice.below(100);
    tone[5] = static_cast<std::uint8_t>(delay);
    put_companion(tone, 6, vibrato_curve(static_cast<unsigned>(delay)));
    tone[8] = static_cast<std::uint8_t>(rate);
    put_companion(tone, 9, 32 * vibrato_curve(static_cast<unsigned>(rate + 1)));
    tone[11] = static_cast<std::uint8_t>(depth);
    put_companion(tone, 12, depth == 99 ? 0x0300 : vibrato_curve(static_cast<unsigned>(depth + 1)));

    generate_waveforms(tone, 14, dice);
    generate_waveforms(tone, 71, dice);
    // Modulation only in the two-line modes 1+1' and 1+2': none, noise or ring.
    static constexpr std::uint8_t modulations[] = {0x00, 0x18, 0x20};
    if (line_select >= 2) tone[15] |= dice.pick(modulations);
    generate_key_follow(tone, 16, dice);
    generate_key_follow(tone, 73, dice);
    generate_envelope(tone, 20, Envelope::dca, dice);
    generate_envelope(tone, 37, Envelope::dcw, dice);
    generate_envelope(tone, 54, Envelope::dco, dice);
    generate_envelope(tone, 77, Envelope::dca, dice);
    generate_envelope(tone, 94, Envelope::dcw, dice);
    generate_envelope(tone, 111, Envelope::dco, dice);

    // "BRIGHT STRING 10": distinct for every location, and 16 characters exactly.
    char name[name_length + 1];
    std::snprintf(name, sizeof name, "%-6s %-6s %02u", tone_characters[location % 8], tone_families[location / 8 % 8],
                  static_cast<unsigned>(location % memory_locations + 1) % 100u);
    for (std::size_t i = 0; i < name_length; ++i) tone[name_offset + i] = static_cast<std::uint8_t>(name[i]);
    return tone;
}

OperationMemory SimCz1::generated_operation_memory(int location) {
    Dice dice(static_cast<std::uint32_t>(location) + 1000);
    OperationMemory memory{};
    memory[0] = static_cast<std::uint8_t>(location % 3);  // normal, tone mix, key split
    for (std::size_t i : {1u, 3u, 5u, 7u}) memory[i] = static_cast<std::uint8_t>(dice.below(100));
    memory[2] = static_cast<std::uint8_t>(dice.below(2));
    memory[4] = static_cast<std::uint8_t>(dice.below(13));
    memory[6] = static_cast<std::uint8_t>(dice.below(13));
    memory[8] = static_cast<std::uint8_t>(dice.below(16));
    memory[9] = static_cast<std::uint8_t>(dice.below(2) | dice.below(2) << 4);
    memory[11] = static_cast<std::uint8_t>(location);  // the tone it plays
    return memory;
}

SimCz1::SimCz1(Settings settings) : settings_(settings) {
    for (int location = 0; location < memory_locations; ++location) {
        memories_[static_cast<std::size_t>(location)] = generated_tone(location);
        operation_memories_[static_cast<std::size_t>(location)] = generated_operation_memory(location);
    }
    edit_buffer_ = memories_[0];
}

std::string SimCz1::description() const {
    std::string text = "a simulated CZ-1 on channel " + std::to_string(settings_.channel);
    if (!settings_.tone_data) text += ", tone data disabled";
    if (settings_.memory_protect) text += ", memory protect on";
    return text;
}

namespace {

bool is_send_code(std::uint8_t code) {
    return code == cz::send_request_101 || code == cz::send_request || code == cz::send_request_operation;
}
bool is_take_code(std::uint8_t code) {
    return code == cz::take_request_101 || code == cz::take_request || code == cz::take_request_operation;
}
bool is_operation_code(std::uint8_t code) {
    return code == cz::send_request_operation || code == cz::take_request_operation;
}

std::size_t data_bytes(std::uint8_t code) {
    if (is_operation_code(code)) return operation_memory_size;
    return code == cz::send_request_101 || code == cz::take_request_101 ? name_offset : tone_size;
}

}  // namespace

void SimCz1::receive(std::uint8_t byte, std::vector<std::uint8_t>& reply) {
    // Real-time bytes may stand anywhere, even inside an exclusive message.
    if (cz::is_real_time(byte)) return;
    switch (state_) {
    case State::header:
        take_header_byte(byte, reply);
        break;
    case State::go_ahead:
        // The host answers with its channel byte, then the go-ahead.
        if (header_.size() == 7 && byte == header_[4]) {
            header_.push_back(byte);
        } else if (header_.size() == 8 && byte == cz::go_ahead) {
            cz::append_nibbles(reply, data_of(header_[5], header_[6]));
            reply.push_back(cz::sysex_end);
            state_ = State::download_close;
        } else {
            abandon(byte, reply);
        }
        break;
    case State::download_close:
        if (byte != cz::sysex_end) return abandon(byte, reply);
        ++counts_.downloads;
        finish_exchange();
        break;
    case State::upload_data:
        // A status byte among the data breaks the exchange off.
        if (cz::is_status(byte)) return abandon(byte, reply);
        incoming_.push_back(byte);
        if (incoming_.size() < expected_nibbles_) break;
        // Stored once the last nibble is in, and confirmed with F7.
        store(header_[5], header_[6]);
        reply.push_back(cz::sysex_end);
        state_ = State::upload_close;
        break;
    case State::upload_close:
        if (byte != cz::sysex_end) return abandon(byte, reply);
        finish_exchange();
        break;
    case State::offering:
        take_offer_answer(byte, reply);
        break;
    case State::offer_close:
        if (byte != cz::sysex_end) return abandon(byte, reply);
        if (settings_.offer_end_after_receivers) reply.push_back(cz::sysex_end);
        ++counts_.offers_taken;
        finish_exchange();
        break;
    }
}

void SimCz1::finish_exchange() {
    state_ = State::header;
    header_.clear();
}

bool SimCz1::refuses(std::uint8_t code) const {
    if (!settings_.tone_data) return true;
    // Memory protect keeps every tone out, the edit buffer's too.
    return settings_.memory_protect && is_take_code(code);
}

void SimCz1::take_header_byte(std::uint8_t byte, std::vector<std::uint8_t>& reply) {
    if (byte == cz::sysex_start) {
        if (!header_.empty()) ++counts_.broken_messages;
        header_.assign(1, byte);
        return;
    }
    if (header_.empty()) return;  // not part of any message of ours
    std::size_t position = header_.size();
    bool fits = false;
    switch (position) {
    case 1: fits = byte == cz::casio; break;
    case 2:
    case 3: fits = byte == 0x00; break;
    case 4: fits = (byte & 0xF0) == cz::channel_base; break;
    case 5: fits = is_send_code(byte) || is_take_code(byte); break;
    case 6: fits = byte < memory_locations || (byte == cz::edit_buffer && !is_operation_code(header_[5])); break;
    }
    if (!fits) {
        ++counts_.broken_messages;
        header_.clear();
        return;
    }
    header_.push_back(byte);
    if (header_.size() < 7) return;
    if (header_[4] != channel_byte() || refuses(header_[5])) {
        ++(header_[4] != channel_byte() ? counts_.ignored_requests : counts_.refused_requests);
        header_.clear();
        return;
    }
    answer_request(reply);
}

void SimCz1::answer_request(std::vector<std::uint8_t>& reply) {
    if (settings_.offer_before_answers) {
        // The panel's offer, given up at once: the host is busy with its own request.
        reply.insert(reply.end(), {cz::sysex_start, cz::casio, 0x00, 0x00, transmit_channel_byte(), cz::take_request,
                                   cz::edit_buffer, cz::sysex_end});
        ++counts_.offers_given_up;
    }
    reply.insert(reply.end(), {cz::sysex_start, cz::casio, 0x00, 0x00, transmit_channel_byte(), cz::ready});
    if (is_send_code(header_[5])) {
        state_ = State::go_ahead;
    } else {
        incoming_.clear();
        expected_nibbles_ = 2 * data_bytes(header_[5]);
        state_ = State::upload_data;
    }
}

std::vector<std::uint8_t> SimCz1::data_of(std::uint8_t code, std::uint8_t location) const {
    if (is_operation_code(code)) {
        const OperationMemory& memory = operation_memories_[location];
        return {memory.begin(), memory.end()};
    }
    const Tone& tone = location == cz::edit_buffer ? edit_buffer_ : memories_[location];
    return {tone.begin(), tone.begin() + static_cast<long>(data_bytes(code))};
}

void SimCz1::store(std::uint8_t code, std::uint8_t location) {
    if (is_operation_code(code)) {
        OperationMemory& memory = operation_memories_[location];
        for (std::size_t i = 0; i < memory.size(); ++i) memory[i] = cz::decode_nibble_pair(incoming_[2 * i], incoming_[2 * i + 1]);
        ++counts_.uploads;
        return;
    }
    // The message as a whole, from the byte after F0, read as every tone message is.
    std::vector<std::uint8_t> message(header_.begin() + 1, header_.end());
    message.insert(message.end(), incoming_.begin(), incoming_.end());
    auto decoded = cz::decode_tone_message(message);
    if (!decoded || !std::holds_alternative<cz::DecodedTone>(*decoded)) return;
    const cz::DecodedTone& tone = std::get<cz::DecodedTone>(*decoded);
    Tone& target = location == cz::edit_buffer ? edit_buffer_ : memories_[location];
    // A tone without a name keeps the name stored there.
    std::copy_n(tone.tone.begin(), tone.named ? tone_size : name_offset, target.begin());
    ++counts_.uploads;
}

bool SimCz1::offer_panel_tone(std::vector<std::uint8_t>& reply) {
    if (!idle() || !settings_.tone_data) return false;
    reply.insert(reply.end(), {cz::sysex_start, cz::casio, 0x00, 0x00, transmit_channel_byte(), cz::take_request, cz::edit_buffer});
    offer_heard_.clear();
    state_ = State::offering;
    return true;
}

void SimCz1::give_up_offer(std::vector<std::uint8_t>& reply) {
    if (state_ != State::offering) return;
    reply.push_back(cz::sysex_end);
    ++counts_.offers_given_up;
    finish_exchange();
}

void SimCz1::take_offer_answer(std::uint8_t byte, std::vector<std::uint8_t>& reply) {
    const std::uint8_t answer[] = {cz::sysex_start, cz::casio, 0x00, 0x00, channel_byte(), cz::ready};
    offer_heard_.push_back(byte);
    if (byte == answer[offer_heard_.size() - 1]) {
        if (offer_heard_.size() < std::size(answer)) return;
        cz::append_nibbles(reply, edit_buffer_);
        if (!settings_.offer_end_after_receivers) reply.push_back(cz::sysex_end);
        state_ = State::offer_close;
        return;
    }
    // Something else came: the offer is given up, and what came is heard as
    // the start of a message of its own.
    std::vector<std::uint8_t> heard = std::move(offer_heard_);
    give_up_offer(reply);
    for (std::uint8_t again : heard) take_header_byte(again, reply);
}

// A message broken off: the instrument forgets it and listens for the next
// request, which may be starting with this very byte.
void SimCz1::abandon(std::uint8_t byte, std::vector<std::uint8_t>& reply) {
    ++counts_.broken_messages;
    finish_exchange();
    take_header_byte(byte, reply);
}

}  // namespace czlib
