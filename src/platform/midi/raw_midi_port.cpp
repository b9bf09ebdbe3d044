#include "platform/midi/raw_midi_port.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "platform/midi/byte_stream_port.h"
#include "core/errors.h"

namespace czlib {

namespace {

class RawDevicePort : public ByteStreamPort {
public:
    explicit RawDevicePort(const std::string& path) : ByteStreamPort(path, "raw MIDI device " + path) {
        do fd_ = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        while (fd_ < 0 && errno == EINTR);
        if (fd_ < 0) fail("cannot open", system_reason(errno));
        struct stat info {};
        if (::fstat(fd_, &info) != 0) fail_opening("cannot examine");
        // A MIDI interface is a character device; anything else would read
        // as a file does and be taken for a device that has hung up.
        if (!S_ISCHR(info.st_mode)) {
            ::close(fd_);
            fail("refused", std::string("it is ") +
                                (S_ISREG(info.st_mode) ? "a regular file" : S_ISFIFO(info.st_mode) ? "a FIFO" : "no character device") +
                                ", not a MIDI device");
        }
        // Before its settings change: the port of another czlib is left as it is.
        refuse_when_in_use();
        usb_midi_ = is_usb_midi_character_device(info.st_rdev);
        terminal_ = ::isatty(fd_);
        if (terminal_) make_raw();
    }

    ~RawDevicePort() override {
        if (saved_settings_) ::tcsetattr(fd_, TCSANOW, &*saved_settings_);
        ::close(fd_);
    }

    RawDevicePort(const RawDevicePort&) = delete;
    RawDevicePort& operator=(const RawDevicePort&) = delete;

    bool carries_usb_midi() const override { return usb_midi_; }

protected:
    std::size_t read_device(std::span<std::uint8_t> into) override {
        for (;;) {
            ssize_t n = ::read(fd_, into.data(), into.size());
            if (n > 0) return static_cast<std::size_t>(n);
            // A terminal line ends when it hangs up; a MIDI device never
            // ends, so a device that does (/dev/null) is none.
            if (n == 0) {
                if (terminal_) fail("cannot read", "the device has hung up");
                fail("refused", "it reads to an end, as a file does: not a MIDI device");
            }
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
            fail("cannot read", system_reason(errno));
        }
    }

    std::size_t write_device(std::span<const std::uint8_t> bytes) override {
        for (;;) {
            ssize_t n = ::write(fd_, bytes.data(), bytes.size());
            if (n >= 0) return static_cast<std::size_t>(n);
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
            fail("cannot write", system_reason(errno));
        }
    }

    std::vector<pollfd> device_descriptors(short events) override { return {pollfd{fd_, events, 0}}; }

    short device_events(std::span<pollfd> polled) override { return polled.empty() ? 0 : polled[0].revents; }

private:
    // No line editing, no echo, no translation of line ends or flow-control
    // bytes, no signals: every byte passes as it is.
    void make_raw() {
        termios settings{};
        if (::tcgetattr(fd_, &settings) != 0) fail_opening("cannot read the terminal settings");
        saved_settings_ = settings;
        ::cfmakeraw(&settings);
        settings.c_cflag |= CLOCAL | CREAD;
        settings.c_cc[VMIN] = 1;
        settings.c_cc[VTIME] = 0;
        if (::tcsetattr(fd_, TCSANOW, &settings) != 0) fail_opening("cannot put the terminal into raw mode");
        set_description("terminal device " + name() + " in raw mode");
    }

    // One czlib to a port: a second one's messages would garble the first
    // one's transfer. A record lock on the device, which names its holder,
    // since root opens even a terminal made exclusive; the system lets it go
    // when the process ends however it ends. A device that takes no lock is
    // used without one.
    void refuse_when_in_use() {
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        if (::fcntl(fd_, F_SETLK, &lock) == 0 || (errno != EACCES && errno != EAGAIN)) return;
        struct flock holder {};
        holder.l_type = F_WRLCK;
        holder.l_whence = SEEK_SET;
        const bool known = ::fcntl(fd_, F_GETLK, &holder) == 0 && holder.l_type != F_UNLCK;
        ::close(fd_);
        fail("refused", "it is in use by another czlib" + (known ? " (process " + std::to_string(holder.l_pid) + ")" : std::string()) +
                            "; one czlib at a time can use a port");
    }

    [[noreturn]] void fail_opening(const char* action) {
        int reason = errno;
        ::close(fd_);
        fail(action, system_reason(reason));
    }

    int fd_ = -1;
    bool terminal_ = false;
    bool usb_midi_ = false;
    std::optional<termios> saved_settings_;
};

}  // namespace

bool is_usb_midi_character_device(dev_t device, const std::filesystem::path& sysfs) {
    // The device's card, then the card's own device (the USB interface) and its driver.
    const std::filesystem::path driver_link = sysfs / "dev" / "char" /
                                              (std::to_string(major(device)) + ":" + std::to_string(minor(device))) / "device" /
                                              "device" / "driver";
    std::error_code error;
    const std::filesystem::path driver = std::filesystem::read_symlink(driver_link, error);
    return !error && driver.filename() == "snd-usb-audio";
}

std::unique_ptr<MpuPort> open_raw_midi_device(const std::string& path) { return std::make_unique<RawDevicePort>(path); }

}  // namespace czlib
