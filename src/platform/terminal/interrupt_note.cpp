#include "platform/terminal/interrupt_note.h"

#include <unistd.h>

#include <atomic>

namespace czlib {

namespace {

constexpr std::array<int, 3> noted_signals{SIGINT, SIGTERM, SIGHUP};

// A signal handler reaches what it says only through a variable of its own:
// the text of the one live note, published whole.
std::atomic<const std::string*> published{nullptr};

extern "C" void say_and_end(int signal_number) {
    if (const std::string* text = published.load()) {
        for (std::size_t at = 0; at < text->size();) {
            const ssize_t wrote = ::write(STDERR_FILENO, text->data() + at, text->size() - at);
            if (wrote <= 0) break;
            at += static_cast<std::size_t>(wrote);
        }
    }
    // The handler was reset on entry (SA_RESETHAND): the signal, pending
    // until it returns, then ends the run as it would have.
    ::raise(signal_number);
}

}  // namespace

InterruptNote::InterruptNote(std::string text) {
    texts_[0] = std::move(text);
    published.store(&texts_[0]);
    for (std::size_t i = 0; i < noted_signals.size(); ++i) {
        struct sigaction action {};
        action.sa_handler = say_and_end;
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        if (sigaction(noted_signals[i], nullptr, &previous_[i]) != 0) continue;
        if (previous_[i].sa_handler == SIG_IGN) continue;
        sigaction(noted_signals[i], &action, nullptr);
    }
}

InterruptNote::~InterruptNote() {
    for (std::size_t i = 0; i < noted_signals.size(); ++i)
        if (previous_[i].sa_handler != SIG_IGN) sigaction(noted_signals[i], &previous_[i], nullptr);
    published.store(nullptr);
}

void InterruptNote::say(std::string text) {
    const std::size_t next = 1 - current_;
    texts_[next] = std::move(text);
    published.store(&texts_[next]);
    current_ = next;
}

}  // namespace czlib
