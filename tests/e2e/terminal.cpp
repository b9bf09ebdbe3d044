/*
 * Starts a program as a child on a pseudo-terminal and keeps a libvterm emulator in step with what
 * it writes. Output takes one path: pump() reads the pty and feeds the emulator, and row(),
 * screen() and cursor() read the emulator's state back. No thread reads in the background, so the
 * screen moves on only while a caller waits, settles or sends into a full pty. Keys go straight to
 * the pty through send(), as do the emulator's answers to queries. Once exit_ is set the child has
 * been reaped, and its pid must not be signalled or waited for again.
 */
#include "e2e/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include "core/clock.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace czlib::e2e {

namespace {

// Reads errno, so call it directly after the system call that failed.
[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

std::vector<std::string> environment_for(const TerminalRun& run) {
    std::vector<std::pair<std::string, std::string>> settings = {{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}};
    for (const auto& setting : run.env) settings.push_back(setting);
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        std::string_view text(*entry);
        // The "=" keeps a name from matching a longer one: LANG does not remove LANGUAGE=.
        bool replaced = std::any_of(settings.begin(), settings.end(),
                                    [&](const auto& s) { return text.starts_with(s.first + "="); });
        if (!replaced && !text.starts_with("LC_ALL=")) env.emplace_back(text);
    }
    for (const auto& setting : settings) {
        const std::string prefix = setting.first + "=";
        std::erase_if(env, [&](const std::string& e) { return e.starts_with(prefix); });
        env.push_back(prefix + setting.second);
    }
    return env;
}

// For example U+00E9 takes the two-byte branch: 0xC0 | 3 gives 0xC3, 0x80 | 0x29 gives 0xA9.
void append_utf8(std::string& text, std::uint32_t c) {
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (c >> 18));
        text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

// libvterm calls plain functions, so each gets its Terminal back through the user pointer.
struct TerminalCallbacks {
    static int settermprop(VTermProp prop, VTermValue* value, void* user) {
        auto* terminal = static_cast<Terminal*>(user);
        if (prop == VTERM_PROP_ALTSCREEN) {
            terminal->alternate_screen_ = value->boolean;
            if (value->boolean) terminal->entered_alternate_screen_ = true;
        }
        return 1;
    }
    // Control sequences the emulator does not act on itself: the window-size request.
    static int csi(const char* leader, const long args[], int count, const char* intermediates, char command, void* user) {
        // Returning 0 leaves the sequence unhandled. CSI 8 ; 25 ; 80 t is recorded as {25, 80}; an
        // omitted number stands for the present size.
        if (leader || intermediates || command != 't' || count != 3 || CSI_ARG(args[0]) != 8) return 0;
        auto* terminal = static_cast<Terminal*>(user);
        std::pair<int, int> size{static_cast<int>(CSI_ARG_OR(args[1], terminal->rows_)),
                                 static_cast<int>(CSI_ARG_OR(args[2], terminal->columns_))};
        terminal->size_requests_.push_back(size);
        // Only noted here: this runs inside vterm_input_write(), and pump() resizes the emulator
        // after that call has returned.
        if (terminal->grows_when_asked_) terminal->resize_asked_ = size;
        return 1;
    }
    // Answers the terminal gives to queries go back to the program.
    static void output(const char* bytes, size_t length, void* user) {
        auto* terminal = static_cast<Terminal*>(user);
        if (terminal->master_ >= 0) (void)!::write(terminal->master_, bytes, length);
    }
};

Terminal::Terminal(const TerminalRun& run)
    : rows_(run.rows), columns_(run.columns), grows_when_asked_(run.grows_when_asked) {
    vterm_ = vterm_new(rows_, columns_);
    vterm_set_utf8(vterm_, 1);
    vterm_output_set_callback(vterm_, &TerminalCallbacks::output, this);
    VTermScreen* screen = vterm_obtain_screen(vterm_);
    // libvterm keeps the pointer, not a copy, so the table has to outlive the emulator. All
    // Terminals can share it because `this` is passed separately.
    static const VTermScreenCallbacks callbacks = [] {
        VTermScreenCallbacks c{};
        c.settermprop = &TerminalCallbacks::settermprop;
        return c;
    }();
    vterm_screen_set_callbacks(screen, &callbacks, this);
    static const VTermParserCallbacks fallbacks = [] {
        VTermParserCallbacks c{};
        c.csi = &TerminalCallbacks::csi;
        return c;
    }();
    vterm_screen_set_unrecognised_fallbacks(screen, &fallbacks, this);
    vterm_screen_enable_altscreen(screen, 1);
    vterm_screen_reset(screen, 1);

    // Everything the child needs is made before the fork.
    std::vector<std::string> env = environment_for(run);
    // envp and argv point into the strings of env and args, which must stay unchanged until
    // execve; both arrays end in a null pointer.
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = {run.program};
    args.insert(args.end(), run.args.begin(), run.args.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string directory = run.directory.string();
    std::vector<int> ignored = run.ignored_signals;

    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows_);
    size.ws_col = static_cast<unsigned short>(columns_);
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) fail("forkpty");
    if (pid_ == 0) {
        // A blocked signal mask and ignored signals both survive execve. The mask is therefore
        // cleared of whatever the test process had blocked, and the signals to ignore are set
        // here.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int signal_number : ignored) ::signal(signal_number, SIG_IGN);
        // _exit skips the exit handlers and stdio buffers copied from the test process. A test
        // sees code 126 when the directory cannot be entered, 127 when the program cannot be
        // executed.
        if (::chdir(directory.c_str()) != 0) _exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    // A pidfd becomes readable when the process ends, so wait_for_exit() can poll it beside the
    // pty. If the call fails it stays -1 and short sleeps take its place.
    pid_fd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
}

Terminal::~Terminal() {
    if (!exit_) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (master_ >= 0) ::close(master_);
    if (pid_fd_ >= 0) ::close(pid_fd_);
    vterm_free(vterm_);
}

// Waits once, then reads until the pty is empty, which relies on master_ being non-blocking. True
// may also mean a timeout or an interrupted poll, so callers keep their own deadline.
bool Terminal::pump(std::chrono::milliseconds timeout) {
    if (master_ < 0) return false;
    pollfd fd{master_, POLLIN, 0};
    int ready = ::poll(&fd, 1, static_cast<int>(timeout.count()));
    if (ready < 0) {
        if (errno == EINTR) return true;
        fail("poll on the pty");
    }
    if (ready == 0) return true;
    char bytes[4096];
    for (;;) {
        ssize_t n = ::read(master_, bytes, sizeof bytes);
        if (n > 0) {
            vterm_input_write(vterm_, bytes, static_cast<size_t>(n));
            if (resize_asked_) {
                // The request is stored as rows, columns, while resize() takes columns first: {25,
                // 80} becomes resize(80, 25).
                resize(resize_asked_->second, resize_asked_->first);
                resize_asked_.reset();
            }
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return true;
        return false;  // EIO: every holder of the program's side has closed it
    }
}

// Does not return early when output pauses; only a closed pty cuts the time short.
void Terminal::settle(std::chrono::milliseconds time) {
    auto deadline = Clock::now() + time;
    while (Clock::now() < deadline)
        if (!pump(std::chrono::milliseconds(poll_timeout_until(deadline)))) break;
}

bool Terminal::wait_for_text(std::string_view text, std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    for (;;) {
        // Checked before the deadline, so text already shown is found even with a zero timeout.
        // Text running over two rows does not match, since screen() puts '\n' between them.
        if (screen().find(text) != std::string::npos) return true;
        if (Clock::now() >= deadline) return false;
        // The last pump may have fed output before it found the pty closed, hence one more look.
        if (!pump(std::chrono::milliseconds(poll_timeout_until(deadline))))
            return screen().find(text) != std::string::npos;
    }
}

bool Terminal::wait_for_row(int r, std::string_view text, std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    for (;;) {
        if (row(r) == text) return true;
        if (Clock::now() >= deadline) return false;
        if (!pump(std::chrono::milliseconds(poll_timeout_until(deadline)))) return row(r) == text;
    }
}

std::string Terminal::row(int r) const {
    VTermScreen* screen = vterm_obtain_screen(vterm_);
    std::string text;
    for (int c = 0; c < columns_; ++c) {
        VTermScreenCell cell;
        if (!vterm_screen_get_cell(screen, VTermPos{r - 1, c}, &cell)) break;
        if (cell.chars[0] == 0) {
            text += ' ';
            continue;
        }
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i) append_utf8(text, cell.chars[i]);
        // A wide character fills two cells and the second holds no character of its own: with
        // width 2 at column 3 the loop goes on at 5.
        if (cell.width > 1) c += cell.width - 1;
    }
    // In a blank row find_last_not_of gives npos, and npos + 1 is 0, so the whole text is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string Terminal::screen() const {
    std::string all;
    for (int r = 1; r <= rows_; ++r) all += row(r) + '\n';
    return all;
}

Position Terminal::cursor() const {
    VTermPos at;
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &at);
    return Position{at.col + 1, at.row + 1};
}

void Terminal::send(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(master_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                // Pumping also empties the program's output; a program blocked on writing could
                // otherwise never get to read these keys.
                pump(10ms);  // let the program read before writing more
                continue;
            }
            fail("write to the pty");
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void Terminal::resize(int columns, int rows) {
    columns_ = columns;
    rows_ = rows;
    vterm_set_size(vterm_, rows, columns);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    // The kernel tells the program of a changed size with SIGWINCH. The emulator already has the
    // new size, so the redraw is laid out for it.
    if (::ioctl(master_, TIOCSWINSZ, &size) != 0) fail("resize the pty");
}

void Terminal::hang_up() {
    if (master_ >= 0) ::close(master_);
    // With -1, pump() reports the end of output and answers to queries are dropped. send() must
    // not follow, as its write would fail and throw.
    master_ = -1;
}

// Exactly one of code and signal gets a value: an exit with 1 sets code to 1, a death by SIGKILL
// sets signal.
void Terminal::reap(int wait_status, double cpu_seconds) {
    ExitStatus status;
    if (WIFEXITED(wait_status)) status.code = WEXITSTATUS(wait_status);
    if (WIFSIGNALED(wait_status)) status.signal = WTERMSIG(wait_status);
    status.cpu_seconds = cpu_seconds;
    exit_ = status;
}

std::optional<ExitStatus> Terminal::wait_for_exit(std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    for (;;) {
        if (exit_) return exit_;
        int wait_status = 0;
        rusage usage{};
        // wait4 rather than waitpid, because it also gives the processor time used by this child.
        pid_t done = ::wait4(pid_, &wait_status, WNOHANG, &usage);
        if (done == pid_) {
            auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
            reap(wait_status, seconds(usage.ru_utime) + seconds(usage.ru_stime));
            // Takes in what the program wrote just before it ended, so the screen shows its last
            // words.
            pump(0ms);
            return exit_;
        }
        if (done < 0 && errno != EINTR) fail("wait for the program");
        if (Clock::now() >= deadline) return std::nullopt;
        // Sleep until the program ends or writes; keep reading its output so
        // that it never blocks on a full pty.
        pollfd fds[2] = {{pid_fd_, POLLIN, 0}, {master_, POLLIN, 0}};
        int slice = pid_fd_ >= 0 ? poll_timeout_until(deadline) : std::min(poll_timeout_until(deadline), 20);
        // poll skips a negative descriptor. A hung-up pty left in the set would wake it at once
        // each time and turn the wait into a busy loop.
        if (master_ < 0 || !pump(0ms)) fds[1].fd = -1;
        if (::poll(fds, 2, slice) < 0 && errno != EINTR) fail("poll for the program's end");
        if (fds[1].revents) pump(0ms);
    }
}

}  // namespace czlib::e2e
