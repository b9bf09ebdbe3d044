#pragma once
// This computer's sound output as the commands see it: samples in, heard
// in order. The ALSA PCM behind it lives in platform/sound/; tests stand in
// with one that keeps what it is given.

#include <cstdint>
#include <span>

#include "core/errors.h"

namespace czlib {

// A sound output could not be opened or stopped playing. The message names
// the device and the system's reason.
struct SoundError : Error {
    using Error::Error;
};

class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Queues the samples (mono, 16 bits, at the rate it was opened with),
    // waiting while the queue is full. Throws SoundError.
    virtual void play(std::span<const std::int16_t> samples) = 0;
    // Waits until everything queued has been heard. Throws SoundError.
    virtual void finish() = 0;
    // Stops at once: what is queued is not heard; what is played next starts
    // afresh. Throws SoundError.
    virtual void drop() = 0;
};

}  // namespace czlib
