#pragma once
// Errors: SoundError, naming the ALSA PCM device and ALSA's reason.
//
// An ALSA PCM playback device as a SoundOutput: mono 16-bit samples at the
// rate asked for, converted by ALSA's plug layer where the device needs it.
// Dropping it stops the sound at once.

#include <memory>
#include <string>

#include "core/sound_output.h"

namespace czlib {

// Opens PCM `device` ("default", "hw:0,0", or one an ALSA configuration
// names) for playback at `rate` Hz.
std::unique_ptr<SoundOutput> open_alsa_pcm(const std::string& device, int rate);

}  // namespace czlib
