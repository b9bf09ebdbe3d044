#pragma once
// A simulated Casio CZ-1 on the MIDI cables: 64 tone memories filled with
// generated tones, answering the tone download and upload exchanges on its
// own channel and keeping silent on every other.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/tone.h"
#include "core/wire.h"
#include "sim/sim_mpu.h"

namespace czlib {

class SimCz1 : public MidiDevice {
public:
    // `channel` is the MIDI channel 1-16 the instrument listens on.
    explicit SimCz1(int channel = 1);

    void receive(std::uint8_t byte, std::vector<std::uint8_t>& reply) override;
    std::string description() const override;

    int channel() const { return channel_; }
    // The tone in memory `location` (0-63).
    const Tone& memory(int location) const { return memories_.at(static_cast<std::size_t>(location)); }
    void set_memory(int location, const Tone& tone) { memories_.at(static_cast<std::size_t>(location)) = tone; }

    struct Counts {
        int downloads = 0;         // tones sent whole, the host's closing byte taken
        int uploads = 0;           // tones taken whole and stored
        int ignored_requests = 0;  // whole requests for another channel
        int broken_messages = 0;   // messages abandoned part way
    };
    const Counts& counts() const { return counts_; }
    // Whether the instrument is between exchanges, waiting for a request.
    bool idle() const { return state_ == State::header; }

    // The tone the instrument holds in `location` at power-on.
    static Tone generated_tone(int location);

private:
    enum class State { header, go_ahead, download_close, upload_data, upload_close };

    void take_header_byte(std::uint8_t byte, std::vector<std::uint8_t>& reply);
    void answer_request(std::vector<std::uint8_t>& reply);
    void send_tone(std::vector<std::uint8_t>& reply);
    void abandon(std::uint8_t byte, std::vector<std::uint8_t>& reply);

    int channel_;
    std::array<Tone, memory_locations> memories_;
    State state_ = State::header;
    std::vector<std::uint8_t> header_;
    std::vector<std::uint8_t> incoming_;  // nibble bytes of an upload
    int location_ = 0;
    Counts counts_;
};

}  // namespace czlib
