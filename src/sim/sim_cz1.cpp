#include "sim/sim_cz1.h"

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
    template <std::size_t N>
    std::uint8_t pick(const std::uint8_t (&choices)[N]) {
        return choices[next() % N];
    }

private:
    std::uint32_t state_;
};

}  // namespace

Tone SimCz1::generated_tone(int location) {
    Dice dice(static_cast<std::uint32_t>(location));
    Tone tone{};
    for (std::size_t i = 0; i < name_offset; ++i) tone[i] = dice.next();

    // The coded fields hold values the instrument itself would send.
    static constexpr std::uint8_t vibrato_waves[] = {0x08, 0x04, 0x20, 0x02};
    static constexpr std::uint8_t first_waves[] = {0x00, 0x20, 0x40, 0x80, 0xA0, 0xC0};
    static constexpr std::uint8_t modulations[] = {0x00, 0x18, 0x20};
    tone[0] = static_cast<std::uint8_t>((dice.next() % 4) | (dice.next() % 3) * 4);
    tone[1] = dice.next() % 2;
    tone[3] = dice.next() % 48;
    tone[4] = dice.pick(vibrato_waves);
    for (std::size_t first : {14u, 71u}) {
        tone[first] = static_cast<std::uint8_t>(dice.pick(first_waves) | (dice.next() % 2) * 0x02 | (dice.next() % 5) * 4);
        tone[first + 1] = static_cast<std::uint8_t>((dice.next() % 3 + 1) * 0x40);
    }
    tone[15] = static_cast<std::uint8_t>((tone[15] & 0xC0) | dice.pick(modulations));
    // Envelope end steps 1-7 and velocities 0-15 share the byte before each
    // envelope; like an envelope set up on the panel, each has at most one
    // sustain step, before its end.
    for (std::size_t end_step : {20u, 37u, 54u, 77u, 94u, 111u}) {
        int end = static_cast<int>(dice.next() % 7) + 1;
        tone[end_step] = static_cast<std::uint8_t>(end | (dice.next() % 16) << 4);
        int sustain = static_cast<int>(dice.next() % 8);  // past the end: none
        for (int step = 0; step < 8; ++step) {
            std::uint8_t& level = tone[end_step + 2 + 2 * static_cast<std::size_t>(step)];
            level = static_cast<std::uint8_t>((level & 0x7F) | (step == sustain && sustain < end ? 0x80 : 0));
        }
    }

    // "BRIGHT STRING 10": distinct for every location, and 16 characters exactly.
    char name[name_length + 1];
    std::snprintf(name, sizeof name, "%-6s %-6s %02u", tone_characters[location % 8], tone_families[location / 8 % 8],
                  static_cast<unsigned>(location % memory_locations + 1) % 100u);
    for (std::size_t i = 0; i < name_length; ++i) tone[name_offset + i] = static_cast<std::uint8_t>(name[i]);
    return tone;
}

SimCz1::SimCz1(int channel) : channel_(channel) {
    for (int location = 0; location < memory_locations; ++location)
        memories_[static_cast<std::size_t>(location)] = generated_tone(location);
}

std::string SimCz1::description() const { return "a simulated CZ-1 on channel " + std::to_string(channel_); }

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
            send_tone(reply);
            state_ = State::download_close;
        } else {
            abandon(byte, reply);
        }
        break;
    case State::download_close:
        if (byte != cz::sysex_end) return abandon(byte, reply);
        ++counts_.downloads;
        state_ = State::header;
        header_.clear();
        break;
    case State::upload_data:
        if (byte >= 0x80) return abandon(byte, reply);
        incoming_.push_back(byte);
        if (incoming_.size() == cz::named_nibbles) state_ = State::upload_close;
        break;
    case State::upload_close: {
        if (byte != cz::sysex_end) return abandon(byte, reply);
        // The message as a whole, from the byte after F0, read as every tone message is.
        std::vector<std::uint8_t> message(header_.begin() + 1, header_.end());
        message.insert(message.end(), incoming_.begin(), incoming_.end());
        auto decoded = cz::decode_tone_message(message);
        if (!decoded || !std::holds_alternative<cz::DecodedTone>(*decoded)) return abandon(byte, reply);
        memories_[static_cast<std::size_t>(location_)] = std::get<cz::DecodedTone>(*decoded).tone;
        ++counts_.uploads;
        reply.push_back(cz::sysex_end);
        state_ = State::header;
        header_.clear();
        break;
    }
    }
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
    case 5: fits = byte == cz::send_request || byte == cz::take_request; break;
    case 6: fits = byte < memory_locations; break;
    }
    if (!fits) {
        ++counts_.broken_messages;
        header_.clear();
        return;
    }
    header_.push_back(byte);
    if (header_.size() < 7) return;
    if (header_[4] != cz::channel_base + (channel_ - 1)) {
        ++counts_.ignored_requests;
        header_.clear();
        return;
    }
    answer_request(reply);
}

void SimCz1::answer_request(std::vector<std::uint8_t>& reply) {
    location_ = header_[6];
    reply.insert(reply.end(), {cz::sysex_start, cz::casio, 0x00, 0x00, header_[4], cz::ready});
    if (header_[5] == cz::send_request) {
        state_ = State::go_ahead;
    } else {
        incoming_.clear();
        state_ = State::upload_data;
    }
}

void SimCz1::send_tone(std::vector<std::uint8_t>& reply) {
    cz::append_nibbles(reply, memories_[static_cast<std::size_t>(location_)]);
    reply.push_back(cz::sysex_end);
}

// A message broken off: the instrument forgets it and listens for the next
// request, which may be starting with this very byte.
void SimCz1::abandon(std::uint8_t byte, std::vector<std::uint8_t>& reply) {
    ++counts_.broken_messages;
    state_ = State::header;
    header_.clear();
    take_header_byte(byte, reply);
}

}  // namespace czlib
