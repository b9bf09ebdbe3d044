#pragma once
// The simulated CZ-1 behind a pseudo-terminal (the czlib_sim_cz1 tool), for
// end-to-end runs that reach it through --midi=PATH as a real interface.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

#include "core/tone.h"

extern char** environ;

namespace czlib::e2e {

struct Upload {
    long long at_ms;
    Tone tone;
};

// The edit-buffer uploads an instrument started with --report-edit-buffer
// reported, in order.
inline std::vector<Upload> edit_buffer_uploads(const std::string& report) {
    std::vector<Upload> uploads;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("edit buffer at ")) continue;
        Upload upload{std::stoll(line.substr(15)), {}};
        std::string hex = line.substr(line.find(": ") + 2);
        for (std::size_t i = 0; i < tone_size && 2 * i + 1 < hex.size(); ++i)
            upload.tone[i] = static_cast<std::uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
        uploads.push_back(upload);
    }
    return uploads;
}

// czlib_sim_cz1 running: the simulated CZ-1 behind a pty, until destroyed.
class SimulatedInstrument {
public:
    SimulatedInstrument(const std::filesystem::path& directory, std::vector<std::string> options)
        : log_(directory / "czlib_sim_cz1.log") {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<std::string> args = {CZLIB_SIM_CZ1};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        int failed = ::posix_spawn(&pid_, CZLIB_SIM_CZ1, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (failed != 0) {
            ::close(out[0]);
            throw std::runtime_error("cannot start " + std::string(CZLIB_SIM_CZ1));
        }
        // Its first line is the path of the pty; it comes at once.
        pollfd ready{out[0], POLLIN, 0};
        char buffer[256];
        std::size_t length = 0;
        while (path_.empty() && ::poll(&ready, 1, 5000) > 0) {
            ssize_t n = ::read(out[0], buffer + length, sizeof buffer - length);
            if (n <= 0) break;
            length += static_cast<std::size_t>(n);
            std::string text(buffer, length);
            if (auto end = text.find('\n'); end != std::string::npos) path_ = text.substr(0, end);
        }
        ::close(out[0]);
    }
    ~SimulatedInstrument() { (void)stop(); }

    const std::string& path() const { return path_; }

    // Ends it and returns what it reported about its work.
    std::string stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
        }
        std::ifstream in(log_);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::filesystem::path log_;
    pid_t pid_ = -1;
    std::string path_;
};

}  // namespace czlib::e2e
