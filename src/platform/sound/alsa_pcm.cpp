/*
 * Plays mono 16-bit samples through one ALSA PCM handle that the object opens, sets up and closes.
 * play writes samples into ALSA's queue; finish waits until the queue has sounded, while drop
 * discards it and prepares the device for more. Failures in these calls are thrown as SoundError
 * with the device's name and ALSA's reason.
 */
#include "platform/sound/alsa_pcm.h"

#include <alsa/asoundlib.h>

#include <cerrno>

namespace czlib {

namespace {

constexpr unsigned latency_us = 100'000;  // what ALSA queues ahead: short enough to stop at once

// ALSA's own messages would go to stderr beside czlib's one line of failure.
void quiet_alsa(const char*, int, const char*, int, const char*, ...) {}

class AlsaPcm : public SoundOutput {
public:
    AlsaPcm(const std::string& device, int rate) : device_(device) {
        // The handler is global to the ALSA library, so it stays in force after this object is
        // gone.
        snd_lib_error_set_handler(&quiet_alsa);
        if (const int failed = snd_pcm_open(&pcm_, device.c_str(), SND_PCM_STREAM_PLAYBACK, 0); failed < 0)
            throw failure("cannot be opened", failed);
        // The 1 after the rate lets ALSA resample when the device lacks that rate.
        if (const int failed = snd_pcm_set_params(pcm_, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                                                  static_cast<unsigned>(rate), 1, latency_us);
            failed < 0) {
            // A constructor that throws gets no destructor call, so the handle must be closed
            // here.
            snd_pcm_close(pcm_);
            throw failure("does not take mono 16-bit sound at " + std::to_string(rate) + " Hz", failed);
        }
    }
    ~AlsaPcm() override {
        snd_pcm_drop(pcm_);
        snd_pcm_close(pcm_);
    }
    AlsaPcm(const AlsaPcm&) = delete;
    AlsaPcm& operator=(const AlsaPcm&) = delete;

    void play(std::span<const std::int16_t> samples) override {
        while (!samples.empty()) {
            // The result counts frames, which with one channel equals samples. It may be less than
            // was offered; the loop then sends the rest.
            snd_pcm_sframes_t written = snd_pcm_writei(pcm_, samples.data(), samples.size());
            if (written == -EAGAIN || written == -EINTR) continue;
            // An underrun (the queue ran dry) or a suspend: ALSA starts it again.
            if (written < 0) written = snd_pcm_recover(pcm_, static_cast<int>(written), 1);
            if (written < 0) throw failure("stopped playing", static_cast<int>(written));
            // After a successful recovery written is 0, so the same samples are offered again and
            // none are lost.
            samples = samples.subspan(static_cast<std::size_t>(written));
        }
    }

    void finish() override {
        if (const int failed = snd_pcm_drain(pcm_); failed < 0) throw failure("stopped playing", failed);
    }

    void drop() override {
        if (const int failed = snd_pcm_drop(pcm_); failed < 0) throw failure("could not be stopped", failed);
        // A dropped stream takes no writes until it is prepared again.
        if (const int failed = snd_pcm_prepare(pcm_); failed < 0) throw failure("could not be started again", failed);
    }

private:
    SoundError failure(const std::string& what, int error) const {
        return SoundError("the sound output '" + device_ + "' " + what + ": " + snd_strerror(error));
    }

    std::string device_;
    snd_pcm_t* pcm_ = nullptr;
};

}  // namespace

std::unique_ptr<SoundOutput> open_alsa_pcm(const std::string& device, int rate) { return std::make_unique<AlsaPcm>(device, rate); }

}  // namespace czlib
