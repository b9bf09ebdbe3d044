#include "platform/midi/alsa_midi_port.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform/midi/byte_stream_port.h"
#include "core/errors.h"
#include "core/shown_name.h"

namespace czlib {

namespace {

// ALSA's own messages would land on the screen; its reasons reach the user
// through the errors raised here instead.
void quiet_alsa(const char*, int, const char*, int, const char*, ...) {}

void silence_alsa() { snd_lib_error_set_handler(&quiet_alsa); }

std::string alsa_reason(long error) { return snd_strerror(static_cast<int>(error)); }

struct RawmidiInfo {
    RawmidiInfo() {
        if (snd_rawmidi_info_malloc(&info) < 0) throw PortError("MIDI ports: out of memory");
    }
    ~RawmidiInfo() { snd_rawmidi_info_free(info); }
    RawmidiInfo(const RawmidiInfo&) = delete;
    RawmidiInfo& operator=(const RawmidiInfo&) = delete;
    snd_rawmidi_info_t* info = nullptr;
};

std::string card_name(int card) {
    char* name = nullptr;
    if (snd_card_get_name(card, &name) < 0 || !name) return "card " + std::to_string(card);
    std::string text = name;
    std::free(name);
    return text;
}

std::string describe(int card, const snd_rawmidi_info_t* info) {
    std::string part = snd_rawmidi_info_get_subdevice_name(info);
    if (part.empty()) part = snd_rawmidi_info_get_name(info);
    return card_name(card) + ": " + part;
}

// The name of the kernel driver of sound card `card` ("USB-Audio" for a USB
// MIDI class interface); empty when the card cannot be asked.
std::string card_driver(int card) {
    snd_ctl_t* control = nullptr;
    const std::string card_port = "hw:" + std::to_string(card);
    if (snd_ctl_open(&control, card_port.c_str(), 0) < 0) return {};
    snd_ctl_card_info_t* info = nullptr;
    std::string driver;
    if (snd_ctl_card_info_malloc(&info) >= 0) {
        if (snd_ctl_card_info(control, info) >= 0) driver = snd_ctl_card_info_get_driver(info);
        snd_ctl_card_info_free(info);
    }
    snd_ctl_close(control);
    return driver;
}

// The driver ALSA gives every class-compliant USB MIDI interface.
constexpr std::string_view usb_midi_driver = "USB-Audio";

// How many subdevices the device has in `stream` (0 when it has none that way).
unsigned subdevices(snd_ctl_t* control, int device, snd_rawmidi_stream_t stream) {
    RawmidiInfo query;
    snd_rawmidi_info_set_device(query.info, static_cast<unsigned>(device));
    snd_rawmidi_info_set_stream(query.info, stream);
    snd_rawmidi_info_set_subdevice(query.info, 0);
    if (snd_ctl_rawmidi_info(control, query.info) < 0) return 0;
    return snd_rawmidi_info_get_subdevices_count(query.info);
}

void list_card(int card, std::vector<MidiPortInfo>& ports) {
    snd_ctl_t* control = nullptr;
    std::string card_port = "hw:" + std::to_string(card);
    if (snd_ctl_open(&control, card_port.c_str(), 0) < 0) return;  // a card we may not use is no port
    int device = -1;
    while (snd_ctl_rawmidi_next_device(control, &device) >= 0 && device >= 0) {
        // The exchange with the instrument needs both directions.
        unsigned count = std::min(subdevices(control, device, SND_RAWMIDI_STREAM_INPUT),
                                  subdevices(control, device, SND_RAWMIDI_STREAM_OUTPUT));
        for (unsigned sub = 0; sub < count; ++sub) {
            RawmidiInfo query;
            snd_rawmidi_info_set_device(query.info, static_cast<unsigned>(device));
            snd_rawmidi_info_set_stream(query.info, SND_RAWMIDI_STREAM_OUTPUT);
            snd_rawmidi_info_set_subdevice(query.info, sub);
            if (snd_ctl_rawmidi_info(control, query.info) < 0) continue;
            std::string name = card_port + "," + std::to_string(device);
            if (count > 1) name += "," + std::to_string(sub);
            ports.push_back({name, describe(card, query.info)});
        }
    }
    snd_ctl_close(control);
}

class AlsaMidiPort : public ByteStreamPort {
public:
    // Takes the two directions of a port just opened.
    AlsaMidiPort(const std::string& name, snd_rawmidi_t* input, snd_rawmidi_t* output)
        : ByteStreamPort(name, "ALSA raw MIDI port " + name), input_(input), output_(output) {
        RawmidiInfo info;
        if (snd_rawmidi_info(output_, info.info) >= 0) {
            const int card = snd_rawmidi_info_get_card(info.info);
            set_description(describe(card, info.info));
            usb_midi_ = card_driver(card) == usb_midi_driver;
        }
    }

    ~AlsaMidiPort() override {
        snd_rawmidi_close(input_);
        snd_rawmidi_close(output_);
    }

    AlsaMidiPort(const AlsaMidiPort&) = delete;
    AlsaMidiPort& operator=(const AlsaMidiPort&) = delete;

    bool carries_usb_midi() const override { return usb_midi_; }

protected:
    std::size_t read_device(std::span<std::uint8_t> into) override {
        ssize_t n = snd_rawmidi_read(input_, into.data(), into.size());
        if (n >= 0) return static_cast<std::size_t>(n);
        if (n == -EAGAIN) return 0;
        fail("cannot read", alsa_reason(n));
    }

    // A partial write or -EAGAIN leaves the rest for when there is room; an
    // unplugged device (-ENODEV, -EIO) fails naming the port.
    std::size_t write_device(std::span<const std::uint8_t> bytes) override {
        ssize_t n = snd_rawmidi_write(output_, bytes.data(), bytes.size());
        if (n >= 0) return static_cast<std::size_t>(n);
        if (n == -EAGAIN || n == -EINTR) return 0;
        fail("cannot write", alsa_reason(n));
    }

    std::vector<pollfd> device_descriptors(short events) override {
        std::vector<pollfd> fds;
        input_count_ = (events & POLLIN) ? append_descriptors(input_, fds) : 0;
        output_count_ = (events & POLLOUT) ? append_descriptors(output_, fds) : 0;
        return fds;
    }

    short device_events(std::span<pollfd> polled) override {
        unsigned short input_events = 0, output_events = 0;
        if (input_count_ > 0) snd_rawmidi_poll_descriptors_revents(input_, polled.data(), input_count_, &input_events);
        if (output_count_ > 0)
            snd_rawmidi_poll_descriptors_revents(output_, polled.data() + input_count_, output_count_, &output_events);
        return static_cast<short>(input_events | output_events);
    }

private:
    unsigned append_descriptors(snd_rawmidi_t* handle, std::vector<pollfd>& fds) {
        int count = snd_rawmidi_poll_descriptors_count(handle);
        if (count <= 0) return 0;
        std::size_t start = fds.size();
        fds.resize(start + static_cast<std::size_t>(count));
        int filled = snd_rawmidi_poll_descriptors(handle, fds.data() + start, static_cast<unsigned>(count));
        if (filled < 0) fail("cannot wait", alsa_reason(filled));
        fds.resize(start + static_cast<std::size_t>(filled));
        return static_cast<unsigned>(filled);
    }

    snd_rawmidi_t* input_ = nullptr;
    snd_rawmidi_t* output_ = nullptr;
    unsigned input_count_ = 0;
    unsigned output_count_ = 0;
    bool usb_midi_ = false;
};

}  // namespace

std::vector<MidiPortInfo> list_alsa_midi_ports() {
    silence_alsa();
    std::vector<MidiPortInfo> ports;
    int card = -1;
    for (;;) {
        int found = snd_card_next(&card);
        if (found < 0) throw PortError("MIDI ports: cannot list the sound cards: " + alsa_reason(found));
        if (card < 0) return ports;
        list_card(card, ports);
    }
}

std::unique_ptr<MpuPort> open_alsa_midi_port(const std::string& name) {
    silence_alsa();
    snd_rawmidi_t* input = nullptr;
    snd_rawmidi_t* output = nullptr;
    int opened = snd_rawmidi_open(&input, &output, name.c_str(), SND_RAWMIDI_NONBLOCK);
    // A name that is no device or card, or no definition the sound system knows.
    if (opened == -ENOENT || opened == -ENODEV || opened == -EINVAL) return nullptr;
    // The sound system lets one program at a time open a port: another czlib, or any other.
    if (opened == -EBUSY)
        throw PortError("MIDI port " + shown_name(name) + ": refused: it is in use by another program; one czlib at a time can use a port");
    if (opened < 0) throw PortError("MIDI port " + shown_name(name) + ": cannot open: " + alsa_reason(opened));
    return std::make_unique<AlsaMidiPort>(name, input, output);
}

}  // namespace czlib
