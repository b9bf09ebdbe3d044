// The tone editor: processor time from a key to the screen updated (the
// model takes the key, the whole screen is drawn and handed to the console),
// at 80 x 24 and in a larger terminal; and a key held down at 30 repeats a
// second against the edit-buffer scheduler, counting the sends it queues.
//
// Usage: bench_editor [KEYS]
// KEYS (default 20000) keys are pressed for each size, a mix of moves,
// changes by one and by ten, typed values and undo, over every row. Then the
// same through the real terminal console (ncurses) on a pseudo-terminal of
// 80 x 24, in a child process whose processor time is taken with and
// without the keys: what a key costs all told.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "editor/editor_screen.h"
#include "editor/editor_view.h"
#include "params/items.h"
#include "platform/terminal/terminal_console.h"
#include "support/scripted_keys.h"

#include "bench_bounds.h"

namespace {

using namespace czlib;
using namespace std::chrono_literals;

double cpu_ms() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// A tone with every envelope moving, so that the graphs have work to do.
Tone busy_tone() {
    Tone tone{};
    for (const Item& item : items()) {
        if (item.field != Field::rate && item.field != Field::level) continue;
        (void)encode(tone, item, Value{(item.step * 37 + item.line * 11) % 100, {}});
    }
    for (const char* script : {"dco1.sustain", "dcw1.sustain", "dca1.sustain", "dca2.sustain"})
        (void)encode(tone, *find_item(script), Value{3, {}});
    (void)encode(tone, *find_item("name"), Value{0, "BENCH TONE      "});
    return tone;
}

// A screen that reports a larger terminal: the view is copied into it as
// far as it reaches, as on an 80 x 25 console.
class SizedScreen : public Screen {
public:
    SizedScreen(int columns, int rows) : size_{columns, rows} {}
    Position view_size() override { return size_; }

private:
    Position size_;
};

// Down through every row and back up, changing values on the way.
constexpr int pattern[] = {'j', '+', 'l', Key::page_up, '-', 'l', '7', Key::enter, 'j', Key::right, 'h', Key::left,
                           'j', 'u', 'l', Key::page_down, 'j', 0x12, 'l', '+', 'k', 'k', '\t', 'j', '+', 'k'};

// The bytes a terminal sends for the keys of `pattern`, `keys` of them.
std::string typed_bytes(int keys) {
    std::string bytes;
    for (int i = 0; i < keys; ++i) {
        switch (int code = pattern[static_cast<std::size_t>(i) % std::size(pattern)]) {
        case Key::page_up: bytes += "\033[5~"; break;
        case Key::page_down: bytes += "\033[6~"; break;
        case Key::right: bytes += "\033[C"; break;
        case Key::left: bytes += "\033[D"; break;
        case Key::enter: bytes += "\r"; break;
        default: bytes += static_cast<char>(code);
        }
    }
    return bytes;
}

// The processor time in ms of a child running the editor on a pty of 80 x
// 24 through the terminal console, fed `keys` keys and then q, y.
double terminal_run_ms(int keys) {
    int master = -1;
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
    if (child < 0) {
        std::perror("forkpty");
        std::exit(1);
    }
    if (child == 0) {
        ::setenv("TERM", "xterm-256color", 1);
        ::setenv("LANG", "C.UTF-8", 1);
        int status = 0;
        try {
            TerminalConsole console(TerminalConsole::view_rows);
            EditorModel model(EditorSetup{busy_tone(), RecordIndex::from_number(1), "record 1", {}, false});
            run_editor(console, model, EditorActions{});
        } catch (...) {
            status = 1;
        }
        ::_exit(status);
    }
    std::string input = typed_bytes(keys) + "qy";
    std::size_t written = 0;
    char sink[65536];
    for (;;) {
        pollfd fds{master, static_cast<short>(POLLIN | (written < input.size() ? POLLOUT : 0)), 0};
        if (::poll(&fds, 1, 5000) <= 0) break;
        if (fds.revents & POLLIN) {
            if (::read(master, sink, sizeof sink) <= 0) break;
        } else if (fds.revents & POLLOUT) {
            // A key at a time, as a person types: the editor draws after each.
            ssize_t n = ::write(master, input.data() + written, 1);
            if (n > 0) written += static_cast<std::size_t>(n);
        } else if (fds.revents & (POLLHUP | POLLERR)) {
            break;
        }
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    ::close(master);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("the editor in the pty did not end well");
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// A key is to cost at most a millisecond of processor time, all told: a key
// repeating 30 times a second then takes at most 3 % of a processor.
constexpr double most_ms_per_key = 1.0;

void key_to_terminal(int keys, bench::Bounds& bounds) {
    const double without = terminal_run_ms(0);
    const double with = terminal_run_ms(keys);
    std::printf("key to terminal (ncurses, pty of 80 x 24): %.3f ms of CPU per key (%d keys; %.0f ms in all, %.0f ms "
                "to start and end)\n",
                (with - without) / keys, keys, with, without);
    bounds.at_most("processor time per key to the terminal", (with - without) / keys, most_ms_per_key, "ms");
}

void key_to_screen(int columns, int rows, int keys, bench::Bounds& bounds) {
    SizedScreen screen(columns, rows);
    ScriptedKeys untouched;
    Console console(screen, untouched);
    EditorModel model(EditorSetup{busy_tone(), RecordIndex::from_number(1), "record 1", {}, true});
    std::vector<double> per_key;
    per_key.reserve(static_cast<std::size_t>(keys));
    Clock::time_point now{};
    for (int i = 0; i < keys; ++i) {
        now += 33ms;
        const double start = cpu_ms();
        model.press(Key{pattern[static_cast<std::size_t>(i) % std::size(pattern)]}, now);
        show_editor(console, model);
        per_key.push_back(cpu_ms() - start);
    }
    std::sort(per_key.begin(), per_key.end());
    double total = 0;
    for (double ms : per_key) total += ms;
    std::printf("key to screen, %3d x %2d: mean %.3f ms, median %.3f ms, 99th %.3f ms, most %.3f ms of CPU per key (%d keys)\n",
                columns, rows, total / keys, per_key[per_key.size() / 2], per_key[per_key.size() * 99 / 100],
                per_key.back(), keys);
    bounds.at_most("99th percentile of processor time per key to a screen of " + std::to_string(columns) + " x " +
                       std::to_string(rows),
                   per_key[per_key.size() * 99 / 100], most_ms_per_key, "ms");
}

void held_key(bench::Bounds& bounds) {
    EditorModel model(EditorSetup{busy_tone(), RecordIndex::from_number(1), "record 1", {}, true});
    SendScheduler& sender = model.sender();
    Clock::time_point now{};
    if (sender.take_due(now)) sender.finished(true);  // the tone opened
    for (int code : {'j', 'j', 'l'}) model.press(Key{code}, now += 10ms);  // vibrato delay
    const int before = sender.sends();
    int during = 0;
    int waiting_most = 0;
    // Ten seconds held, at 30 repeats a second; every millisecond the view
    // would ask whether a tone is due.
    const Clock::time_point held_until = now + 10s;
    Clock::time_point next_repeat = now;
    int repeats = 0;
    for (; now < held_until + 1s; now += 1ms) {
        if (now >= next_repeat && now < held_until) {
            model.press(Key{'+'}, now);
            ++repeats;
            next_repeat += std::chrono::microseconds(33333);
        }
        waiting_most = std::max(waiting_most, sender.status() == "waiting for the keys to rest" ? 1 : 0);
        if (sender.take_due(now)) {
            if (now < held_until) ++during;
            sender.finished(true);
        }
    }
    std::printf("held key, %d repeats at 30 a second: %d sends while it repeated, %d once it rested; "
                "at most %d tone waiting to go\n",
                repeats, during, sender.sends() - before - during, waiting_most);
    bounds.exactly("sends while the key repeated", during, 0);
    bounds.exactly("sends once it rested", sender.sends() - before - during, 1);
    bounds.at_most("tones waiting to go", waiting_most, 1);
}

}  // namespace

int main(int argc, char** argv) {
    const int keys = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    bench::Bounds bounds;
    try {
        key_to_screen(80, 24, keys, bounds);
        key_to_screen(160, 50, keys, bounds);
        key_to_screen(300, 90, keys, bounds);
        key_to_terminal(std::min(keys, 2000), bounds);
        held_key(bounds);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "bench_editor: %s\n", failure.what());
        return 1;
    }
    return bounds.exit_status();
}
