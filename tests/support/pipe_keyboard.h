#pragma once
// A keyboard whose keys come through a pipe, so that a wait on it blocks for
// real until a key is written, and looking at it costs a system call as a
// terminal's does.

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

#include "core/key_source.h"
#include "core/errors.h"

namespace czlib::testing {

class PipeKeyboard : public KeySource {
public:
    PipeKeyboard() {
        if (::pipe2(fds_, O_NONBLOCK | O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    }
    ~PipeKeyboard() override {
        ::close(fds_[0]);
        ::close(fds_[1]);
    }
    PipeKeyboard(const PipeKeyboard&) = delete;
    PipeKeyboard& operator=(const PipeKeyboard&) = delete;

    void press(char key) { (void)!::write(fds_[1], &key, 1); }

    Key read_key() override {
        char key = 0;
        if (!key_waiting() || ::read(fds_[0], &key, 1) != 1) throw InputEnded("no key");
        return Key{static_cast<unsigned char>(key)};
    }
    bool key_waiting() override {
        pollfd fd{fds_[0], POLLIN, 0};
        return ::poll(&fd, 1, 0) == 1;
    }
    void wait_for_key_or(std::span<pollfd> fds, int timeout_ms) override {
        std::vector<pollfd> all(fds.begin(), fds.end());
        all.push_back({fds_[0], POLLIN, 0});
        ::poll(all.data(), all.size(), timeout_ms);
        for (std::size_t i = 0; i < fds.size(); ++i) fds[i].revents = all[i].revents;
    }

private:
    int fds_[2];
};

}  // namespace czlib::testing
